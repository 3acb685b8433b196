#!/usr/bin/env python3
"""Reads the calling conventions of the x86 build from its machine code.

mAgicTV5's libraries are x86 and stdcall: an entry point exported as
_TVM_Open@8 removes its 8 bytes of arguments from the stack when it returns,
and so must the notification callback that Yorvane hands to _TVM_Open@8.
Yorvane and the stand-in take every signature from one header
(magictv/VendorApi.h), so a run against the stand-in cannot show a convention
that both get wrong together; the vendor's decorated names can. This check
reads the binaries as the cross toolchain's objdump disassembles them:

1. every export of TvpAcs.dll and TvmCtl.dll named _Name@N returns with
   "ret N" on each of its paths, and N is 4 bytes for each argument that its
   declaration in VendorApi.h has;
2. every call Yorvane.exe makes through an entry point it fetched by name
   (GetProcAddress) is compiled for a callee that removes its own N bytes;
3. the callback Yorvane passes to _TVM_Open@8 returns with "ret N" on each
   of its paths, N the bytes of the callback type's arguments in VendorApi.h.

How the compiler shows (2): GCC builds this code with accumulated outgoing
arguments (its choice for this target when optimizing): a function reserves
its argument area once, stores the arguments of a call with mov at [esp],
[esp+4], ..., and keeps esp at that one level through its body. A callee that
removes N bytes returns with esp N bytes higher, so the caller grows the
stack back, "sub esp,N", before it next uses esp; after a callee that leaves
its arguments esp is where it was, and no such instruction follows. So the
first instruction after the call that uses esp must be "sub esp,N".

Which calls go through a fetched entry point is followed through each function
that calls GetProcAddress: the value it answers for a vendor name (read from
the string its second argument points to) through registers and the
function's stack slots, along every branch, to the indirect calls that use it.
Each vendor name the program holds must be fetched where this is followed, and
each such fetch must reach a call: a pointer the analysis loses fails the
check instead of passing unchecked.

usage: check-calling-conventions.py OBJDUMP VENDOR_HEADER YORVANE_EXE STANDIN_FOLDER
"""
import bisect
import os
import re
import struct
import subprocess
import sys

FAILURES = []


def fail(message):
    FAILURES.append(message)
    print("FAIL: " + message)


# ---------------------------------------------------------------------------
# The header: each entry point's decorated name and its argument bytes.

WORD_TYPES = {"DWORD", "int", "BOOL", "UINT", "LONG", "HWND", "WPARAM", "LPARAM"}


def argument_bytes(params, where):
    """4 bytes for each argument, all of which are 32-bit; None when one's
    size is not known here."""
    params = params.strip()
    if params in ("", "void"):
        return 0
    total = 0
    for param in params.split(","):
        words = param.replace("*", " * ").split()
        if "*" in words or any(w in WORD_TYPES for w in words[:2]):
            total += 4
        else:
            fail("%s: cannot tell the size of the argument '%s'" % (where, param.strip()))
            return None
    return total


def read_header(path):
    """The entry points' names with their argument bytes, and the argument
    bytes of the notification callback."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    entries = {}
    for m in re.finditer(r'TV_ENTRY\(\s*\w+\s*,\s*"([^"]+)"\s*,\s*[^,]+,\s*\(([^)]*)\)\s*\)', text):
        entries[m.group(1)] = argument_bytes(m.group(2), m.group(1))
    callback = re.search(r"typedef\s+\w+\s*\(\s*CALLBACK\s+TvmNotifyFn\s*\)\s*\(([^)]*)\)", text)
    if not entries or callback is None:
        fail("%s: no entry points, or no CALLBACK type TvmNotifyFn, found" % path)
        sys.exit(1)
    for name, size in entries.items():
        m = re.fullmatch(r"_\w+@(\d+)", name)
        if m is None:
            fail("%s: the entry point %s has no stdcall name" % (path, name))
        elif size is not None and int(m.group(1)) != size:
            fail("%s: %s is declared with %d bytes of arguments, its name says %s" % (path, name, size, m.group(1)))
    return entries, argument_bytes(callback.group(1), "TvmNotifyFn")


# ---------------------------------------------------------------------------
# The PE file: sections, exports, imports.


class Image:
    def __init__(self, path):
        self.path = path
        with open(path, "rb") as f:
            self.data = f.read()
        pe = struct.unpack_from("<I", self.data, 0x3C)[0]
        if self.data[pe : pe + 4] != b"PE\0\0":
            raise SystemExit("%s is no PE file" % path)
        machine, nsections = struct.unpack_from("<HH", self.data, pe + 4)
        optsize = struct.unpack_from("<H", self.data, pe + 20)[0]
        if machine != 0x14C:
            raise SystemExit("%s is no x86 file (machine 0x%x)" % (path, machine))
        opt = pe + 24
        self.base = struct.unpack_from("<I", self.data, opt + 28)[0]
        ndirs = struct.unpack_from("<I", self.data, opt + 92)[0]
        self.dirs = [struct.unpack_from("<II", self.data, opt + 96 + 8 * i) for i in range(ndirs)]
        self.sections = []
        for i in range(nsections):
            s = opt + optsize + 40 * i
            name = self.data[s : s + 8].rstrip(b"\0").decode("latin-1")
            vsize, va, rawsize, rawptr = struct.unpack_from("<IIII", self.data, s + 8)
            self.sections.append((name, va, max(vsize, rawsize), rawsize, rawptr))

    def offset(self, rva):
        for _, va, vsize, rawsize, rawptr in self.sections:
            if va <= rva < va + vsize:
                return rawptr + (rva - va) if rva - va < rawsize else None
        return None

    def u32(self, va):
        off = self.offset(va - self.base)
        return None if off is None else struct.unpack_from("<I", self.data, off)[0]

    def cstring(self, va):
        off = self.offset(va - self.base)
        end = self.data.find(b"\0", off) if off is not None else -1
        return self.data[off:end].decode("latin-1") if end >= 0 else None

    def exports(self):
        """Exported name -> virtual address of its code."""
        rva, size = self.dirs[0]
        if size == 0:
            return {}
        n_names, addresses, names, ordinals = struct.unpack_from("<IIII", self.data, self.offset(rva) + 24)
        result = {}
        for i in range(n_names):
            name = self.cstring(self.base + self.u32(self.base + names + 4 * i))
            index = struct.unpack_from("<H", self.data, self.offset(ordinals + 2 * i))[0]
            result[name] = self.base + self.u32(self.base + addresses + 4 * index)
        return result

    def imports(self):
        """Virtual address of each import address table slot -> the name of
        the function imported there."""
        rva, size = self.dirs[1]
        slots = {}
        while size:
            lookup, _, _, name, first = struct.unpack_from("<IIIII", self.data, self.offset(rva))
            if name == 0:
                break
            lookup = lookup or first
            i = 0
            while True:
                entry = self.u32(self.base + lookup + 4 * i)
                if not entry:
                    break
                if not entry & 0x80000000:
                    slots[self.base + first + 4 * i] = self.cstring(self.base + entry + 2)
                i += 1
            rva += 20
        return slots

    def strings(self, section, text):
        """Virtual addresses where a string of its own reads text."""
        found = []
        needle = text.encode() + b"\0"
        for name, va, _, rawsize, rawptr in self.sections:
            if name != section:
                continue
            blob = self.data[rawptr : rawptr + rawsize]
            at = blob.find(needle)
            while at >= 0:
                if at == 0 or not 0x20 <= blob[at - 1] < 0x7F:
                    found.append(self.base + va + at)
                at = blob.find(needle, at + 1)
        return found


# ---------------------------------------------------------------------------
# The disassembly.

PREFIXES = {"rep", "repz", "repnz", "repe", "repne", "lock", "notrack", "bnd", "data16", "addr16"}
# Each register name with the 32-bit register that holds it.
REGISTERS = {
    "eax": "eax", "ax": "eax", "al": "eax", "ah": "eax",
    "ebx": "ebx", "bx": "ebx", "bl": "ebx", "bh": "ebx",
    "ecx": "ecx", "cx": "ecx", "cl": "ecx", "ch": "ecx",
    "edx": "edx", "dx": "edx", "dl": "edx", "dh": "edx",
    "esi": "esi", "si": "esi", "edi": "edi", "di": "edi",
    "ebp": "ebp", "bp": "ebp", "esp": "esp", "sp": "esp",
}  # fmt: skip
WIDTHS = {"BYTE": 1, "WORD": 2, "DWORD": 4, "QWORD": 8, "TBYTE": 10, "XMMWORD": 16, "FWORD": 6}
BRANCH = re.compile(r"^(j(?!mp$)[a-z]+|loop[a-z]*)$")
HEX = re.compile(r"0x[0-9a-f]+")
ENDS = ("ud2", "int3", "hlt")


class Insn:
    __slots__ = ("addr", "next", "op", "args", "target", "text")

    def __init__(self, addr, op, args, target, text):
        self.addr, self.op, self.args, self.target, self.text = addr, op, args, target, text
        self.next = None


class Disassembly:
    def __init__(self, objdump, image):
        self.image = image
        listing = subprocess.run(
            [objdump, "-d", "-M", "intel", "--no-show-raw-insn", "-w", image.path],
            check=True, capture_output=True, text=True, errors="replace",
        ).stdout  # fmt: skip
        self.insns = {}
        self.symbols = {}  # start address -> name
        order = []
        for line in listing.splitlines():
            m = re.match(r"^\s*([0-9a-f]+):\t(.*)$", line)
            if m:
                addr, text = int(m.group(1), 16), m.group(2).strip()
                words = text.split(None, 1)
                while len(words) > 1 and words[0] in PREFIXES:
                    words = words[1].split(None, 1)
                op = words[0] if words else "(bad)"
                rest = words[1] if len(words) > 1 else ""
                target = None
                direct = re.match(r"^([0-9a-f]+) <.+>$", rest)
                if direct and (op in ("call", "jmp") or BRANCH.match(op)):
                    target, args = int(direct.group(1), 16), []
                else:
                    args = [a.strip() for a in rest.split(",")] if rest else []
                insn = Insn(addr, op, args, target, text)
                self.insns[addr] = insn
                order.append(insn)
                continue
            m = re.match(r"^([0-9a-f]+) <(.+)>:$", line)
            if m:
                self.symbols[int(m.group(1), 16)] = m.group(2)
        for a, b in zip(order, order[1:]):
            a.next = b.addr
        self.starts = sorted(self.symbols)
        self.end = order[-1].addr + 1 if order else 0

    def symbol_at(self, addr):
        """The start of the symbol whose code holds addr."""
        i = bisect.bisect_right(self.starts, addr) - 1
        return self.starts[i] if i >= 0 else None

    def name_at(self, addr):
        start = self.symbol_at(addr)
        return self.symbols[start] if start is not None else "0x%x" % addr

    def own_ranges(self, entry):
        """The address ranges of a function: its symbol's, and its .cold parts'."""
        name = self.symbols.get(entry, "")
        ranges = []
        for i, start in enumerate(self.starts):
            sym = self.symbols[start]
            if sym == name or sym.startswith(name + ".cold"):
                ranges.append((start, self.starts[i + 1] if i + 1 < len(self.starts) else self.end))
        return ranges

    def jump_table(self, insn, ranges):
        """The targets of a jump through a table, "jmp DWORD PTR [reg*4+table]",
        read while they lead into the function; None for another indirect jump."""
        m = re.fullmatch(r"DWORD PTR \[\w+\*4\+(0x[0-9a-f]+)\]", insn.args[0]) if insn.args else None
        if m is None:
            return None
        table, targets = int(m.group(1), 16), []
        while True:
            value = self.image.u32(table + 4 * len(targets))
            if value not in self.insns or not any(a <= value < b for a, b in ranges):
                return targets or None
            targets.append(value)

    def call_returns(self, insn):
        """Whether the code after a call is still its function's: a call that
        does not return may be the last instruction before another symbol."""
        return insn.next is not None and insn.next not in self.symbols


def uses_esp(insn):
    if insn.op in ("push", "pop", "call", "ret", "leave", "enter") or insn.op.startswith(("push", "pop")):
        return True
    return any(re.search(r"\b(esp|sp)\b", a) for a in insn.args)


def stack_growth_after_call(dis, call):
    """The N of "sub esp,N" when that is the first instruction after a call
    that uses esp, else None; and the instruction found (None when a branch
    or nothing came first). A direct jump is followed: the compiler may share
    the code after two calls of the same kind, the "sub esp,N" among it, and
    jump from the one call to what follows the other."""
    insn = dis.insns.get(call.next)
    followed = set()
    while insn is not None and insn.addr not in followed:
        followed.add(insn.addr)
        if insn.op == "jmp" and insn.target is not None:
            insn = dis.insns.get(insn.target)
            continue
        if insn.op in ("call", "ret", "jmp") or BRANCH.match(insn.op) or insn.op in ENDS:
            return None, None
        if uses_esp(insn):
            if insn.op == "sub" and insn.args[0] == "esp" and HEX.fullmatch(insn.args[1]):
                return int(insn.args[1], 16), insn
            return None, insn
        insn = dis.insns.get(insn.next)
    return None, None


# ---------------------------------------------------------------------------
# 1 and 3: the returns on every path of a function.


def returns(dis, entry):
    """The ret instructions reachable from entry, following every branch and
    jump (a tail call goes on in the function it jumps to; a call returns to
    the instruction after it when it returns at all); and the places where a
    path could not be followed."""
    rets, lost = [], []
    ranges = dis.own_ranges(entry)
    seen, work = set(), [entry]
    while work:
        addr = work.pop()
        while addr is not None and addr not in seen:
            seen.add(addr)
            insn = dis.insns.get(addr)
            if insn is None:
                lost.append("0x%x, where no instruction starts" % addr)
                break
            if insn.op == "ret" or insn.op in ENDS:
                rets += [insn] if insn.op == "ret" else []
                break
            if insn.op == "jmp":
                if insn.target is None:
                    table = dis.jump_table(insn, ranges)
                    if table is None:
                        lost.append("0x%x: %s" % (insn.addr, insn.text))
                    work += table or []
                    break
                addr = insn.target
                continue
            if BRANCH.match(insn.op):
                work.append(insn.target)
            elif insn.op == "call" and not dis.call_returns(insn):
                break
            addr = insn.next
    return rets, lost


def ret_bytes(insn):
    return int(insn.args[0], 16) if insn.args else 0


def check_returns(dis, entry, expected, what):
    """Whether every path from entry returns with "ret expected"."""
    rets, lost = returns(dis, entry)
    for place in lost:
        fail("%s: a path cannot be followed at %s" % (what, place))
    if not rets:
        fail("%s: no path returns" % what)
    wrong = [insn for insn in rets if ret_bytes(insn) != expected]
    for insn in wrong:
        fail("%s returns with '%s' at 0x%x, not 'ret 0x%x': it leaves %d bytes of its caller's arguments on the stack"
             % (what, insn.text, insn.addr, expected, expected - ret_bytes(insn)))  # fmt: skip
    return bool(rets) and not lost and not wrong


def check_exports(objdump, folder, entries):
    for dll in ("TvpAcs.dll", "TvmCtl.dll"):
        path = os.path.join(folder, dll)
        if not os.path.isfile(path):
            fail("%s is missing (build the x86 stand-in first)" % path)
            continue
        image = Image(path)
        dis = Disassembly(objdump, image)
        exports = {n: a for n, a in image.exports().items() if re.fullmatch(r"_\w+@\d+", n or "")}
        if not exports:
            fail("%s exports no name of the form _Name@N" % path)
        good = 0
        for name, address in sorted(exports.items()):
            if name not in entries:
                fail("%s exports %s, which VendorApi.h does not declare" % (dll, name))
                continue
            n = int(name.rsplit("@", 1)[1])
            if check_returns(dis, address, n, "%s %s" % (dll, name)):
                good += 1
        print("%s: %d of %d exports named _Name@N return with 'ret N' on every path, N their declared argument bytes"
              % (dll, good, len(exports)))  # fmt: skip


# ---------------------------------------------------------------------------
# 2 and 3: the calls through fetched entry points, followed through each
# function that fetches one.
#
# A value is a tuple: ("?",) unknown; ("const", n); ("sp", anchor, offset) an
# address on the stack, the offset from esp at the anchor (the function's
# entry, or where it realigned its stack); ("import", name) a function of a
# system library; ("vendor", name, fetch address) what GetProcAddress answered
# for a vendor name. A location (a register, or a stack slot by its address)
# holds the set of values it may have, joined over the paths that reach it.

UNKNOWN = ("?",)
ANY = frozenset([UNKNOWN])
CAP = 8  # more values than this in one place are as good as unknown


def union(a, b):
    u = a | b
    return u if len(u) <= CAP else ANY


def shifted(values, delta):
    result = set()
    for v in values:
        if v[0] == "sp":
            result.add(("sp", v[1], v[2] + delta))
        elif v[0] == "const":
            result.add(("const", (v[1] + delta) & 0xFFFFFFFF))
        else:
            return ANY
    return frozenset(result)


def parse_memory(arg):
    """(width, base register, index, displacement, absolute address) of a
    memory operand, or None for another operand."""
    m = re.fullmatch(r"(?:(\w+) PTR )?(?:\w\w:)?(?:\[([^\]]*)\]|(0x[0-9a-f]+))", arg)
    if m is None:
        return None
    width = WIDTHS.get(m.group(1), 16) if m.group(1) else 4
    if m.group(3) is not None:
        return width, None, None, 0, int(m.group(3), 16)
    base, index, disp = None, None, 0
    for sign, term in re.findall(r"([+-]?)([^+-]+)", m.group(2)):
        term = term.strip()
        if term in REGISTERS:
            base = REGISTERS[term]
        elif HEX.fullmatch(term):
            disp += -int(term, 16) if sign == "-" else int(term, 16)
        elif not re.fullmatch(r"eiz\*\d", term):
            index = term
    return width, base, index, disp, None


class State:
    __slots__ = ("regs", "slots")

    def __init__(self, regs, slots):
        self.regs, self.slots = regs, slots

    def copy(self):
        return State(dict(self.regs), dict(self.slots))

    def reg(self, r):
        return self.regs.get(r, ANY)

    def join(self, other):
        """Merges other into self; whether self changed."""
        changed = False
        for mine, theirs in ((self.regs, other.regs), (self.slots, other.slots)):
            for key in set(mine) | set(theirs):
                before = mine.get(key, ANY)
                after = union(before, theirs.get(key, ANY))
                if after != before:
                    mine[key] = after
                    changed = True
        return changed


class FunctionFlow:
    """The values that reach each instruction of one function."""

    def __init__(self, dis, imports, vendor_names, entry):
        self.dis, self.imports, self.vendor_names = dis, imports, vendor_names
        self.entry = entry
        self.ranges = dis.own_ranges(entry)
        self.chkstk = next((a for a, n in dis.symbols.items() if n == "___chkstk_ms"), None)
        self.states = {}
        self.fetches = {}  # address of a GetProcAddress call -> the vendor name it fetches
        self.lost = []

    def slots(self, state, mem):
        """The stack slots a memory operand may name, or None."""
        width, base, index, disp, absolute = mem
        if absolute is not None or base is None or index is not None:
            return None
        keys = set()
        for v in state.reg(base):
            if v[0] != "sp":
                return None
            keys.add((v[1], v[2] + disp))
        return keys

    def value(self, state, arg):
        if arg in REGISTERS:
            return state.reg(arg) if REGISTERS[arg] == arg else ANY
        if HEX.fullmatch(arg):
            return frozenset([("const", int(arg, 16))])
        mem = parse_memory(arg)
        if mem is None or mem[0] != 4:
            return ANY
        if mem[4] is not None:
            name = self.imports.get(mem[4])
            return frozenset([("import", name)]) if name else ANY
        keys = self.slots(state, mem)
        if not keys:
            return ANY
        result = frozenset()
        for key in keys:
            result = union(result, state.slots.get(key, ANY))
        return result

    def address(self, state, arg):
        """The value of a lea's operand."""
        mem = parse_memory(arg)
        if mem is None or mem[2] is not None:
            return ANY
        width, base, index, disp, absolute = mem
        if absolute is not None:
            return frozenset([("const", absolute)])
        if base is None:
            return frozenset([("const", disp & 0xFFFFFFFF)])
        return shifted(state.reg(base), disp)

    def store(self, state, arg, values):
        if arg in REGISTERS:
            state.regs[REGISTERS[arg]] = values if REGISTERS[arg] == arg else ANY
            return
        mem = parse_memory(arg)
        keys = self.slots(state, mem) if mem is not None else None
        if not keys:
            return  # memory off the stack: not followed
        width = mem[0]
        for anchor, off in keys:
            for key in list(state.slots):
                if key[0] == anchor and key[1] < off + width and key[1] + 4 > off:
                    state.slots[key] = ANY
            if width == 4:
                # A store to one of several slots may have left the others.
                state.slots[(anchor, off)] = values if len(keys) == 1 else ANY

    def callee(self, state, insn):
        if insn.target is None:
            return self.value(state, insn.args[0])
        # A system function's jump thunk ("_GetProcAddress@8": jmp through
        # its import slot) is that function.
        thunk = self.dis.insns.get(insn.target)
        if thunk is not None and thunk.op == "jmp" and thunk.args:
            mem = parse_memory(thunk.args[0])
            if mem and mem[4] in self.imports:
                return frozenset([("import", self.imports[mem[4]])])
        return frozenset([("const", insn.target)])

    def step(self, insn, state):
        """The state after insn, and the instructions that may follow it."""
        op, args = insn.op, insn.args
        s = state.copy()
        if op == "ret" or op in ENDS:
            return s, []
        if op == "jmp":
            if insn.target is not None:
                return s, [insn.target]
            # Through a table; anything else is a tail call through a pointer.
            return s, self.dis.jump_table(insn, self.ranges) or []
        if BRANCH.match(op):
            return s, [insn.next, insn.target]
        if op == "call":
            targets = self.callee(state, insn)
            if ("import", "GetProcAddress") in targets:
                fetched = set()
                for v in self.value(state, "DWORD PTR [esp+0x4]"):
                    name = self.dis.image.cstring(v[1]) if v[0] == "const" else None
                    if name in self.vendor_names:
                        fetched.add(("vendor", name, insn.addr))
                        self.fetches[insn.addr] = name
                    else:
                        fetched.add(UNKNOWN)
                s.regs["eax"] = frozenset(fetched) or ANY
            elif targets != frozenset([("const", self.chkstk)]):  # that one keeps every register
                s.regs["eax"] = ANY
                s.regs["ecx"] = ANY
                s.regs["edx"] = ANY
            # The callee removed what the caller grows back at once.
            removed, _ = stack_growth_after_call(self.dis, insn)
            s.regs["esp"] = shifted(state.reg("esp"), removed or 0)
            return s, [insn.next] if self.dis.call_returns(insn) else []
        if op in ("cmp", "test", "nop") or (op == "xchg" and args[0] == args[1]):
            pass
        elif op == "mov":
            self.store(s, args[0], self.value(state, args[1]))
        elif op == "lea":
            self.store(s, args[0], self.address(state, args[1]))
        elif op == "push":
            s.regs["esp"] = shifted(state.reg("esp"), -4)
            self.store(s, "DWORD PTR [esp]", self.value(state, args[0]) if args else ANY)
        elif op == "pop":
            s.regs["esp"] = shifted(state.reg("esp"), 4)
            self.store(s, args[0], self.value(state, "DWORD PTR [esp]"))
        elif op == "leave":
            s.regs["esp"] = shifted(state.reg("ebp"), 4)
            s.regs["ebp"] = self.value(s, "DWORD PTR [esp-0x4]")
        elif op in ("add", "sub") and args[0] in REGISTERS and REGISTERS[args[0]] == args[0]:
            delta = self.value(state, args[1])
            if len(delta) == 1 and next(iter(delta))[0] == "const":
                d = next(iter(delta))[1]
                d = d - (1 << 32) if d & 0x80000000 else d
                s.regs[args[0]] = shifted(state.reg(args[0]), d if op == "add" else -d)
            else:
                s.regs[args[0]] = ANY
        elif op == "and" and args[0] == "esp":
            s.regs["esp"] = frozenset([("sp", insn.addr, 0)])  # realigned: a new anchor
        elif op == "xor" and args[0] == args[1]:
            self.store(s, args[0], frozenset([("const", 0)]))
        elif op == "xchg":
            self.store(s, args[0], self.value(state, args[1]))
            self.store(s, args[1], self.value(state, args[0]))
        else:
            # Anything else: what it may write is unknown afterwards.
            implicit = {"cdq": "eax edx", "cwde": "eax", "cbw": "eax", "mul": "eax edx", "div": "eax edx",
                        "idiv": "eax edx", "rdtsc": "eax edx", "cpuid": "eax ebx ecx edx"}  # fmt: skip
            for r in implicit.get(op, "eax edx" if op == "imul" and len(args) == 1 else "").split():
                s.regs[r] = ANY
            if op.startswith(("stos", "movs", "lods", "scas", "cmps")):
                for r in ("eax", "ecx", "esi", "edi"):
                    s.regs[r] = ANY
            if args and not op.startswith(("cmp", "test", "bt", "ucomi", "comi", "fcom", "fucom", "ftst")):
                self.store(s, args[0], ANY)
        return s, [insn.next]

    def run(self):
        self.states[self.entry] = State({"esp": frozenset([("sp", "entry", 0)])}, {})
        work = [self.entry]
        while work:
            addr = work.pop()
            insn = self.dis.insns.get(addr)
            if insn is None:
                self.lost.append("0x%x, where no instruction starts" % addr)
                continue
            out, successors = self.step(insn, self.states[addr])
            for nxt in successors:
                if nxt is None:
                    continue
                if nxt not in self.states:
                    self.states[nxt] = out.copy()
                    work.append(nxt)
                elif self.states[nxt].join(out):
                    work.append(nxt)

    def vendor_calls(self):
        """(call, the vendor entry points it may call, the state before it)
        for each indirect call through a fetched entry point."""
        for addr in sorted(self.states):
            insn = self.dis.insns.get(addr)
            if insn is not None and insn.op == "call" and insn.target is None:
                state = self.states[addr]
                vendors = sorted({v for v in self.value(state, insn.args[0]) if v[0] == "vendor"})
                if vendors:
                    yield insn, vendors, state


def demangler(objdump):
    cxxfilt = re.sub(r"objdump$", "c++filt", objdump)
    cache = {}

    def demangle(name):
        # The x86 demangler takes the symbol as it stands, with the extra
        # leading underscore; a stdcall name's argument bytes stay apart.
        if name not in cache:
            cache[name] = name
            m = re.fullmatch(r"(__Z[^@]*)(@\d+)?", name)
            if m is not None:
                try:
                    plain = subprocess.run([cxxfilt], input=m.group(1), check=True, capture_output=True, text=True)
                    cache[name] = plain.stdout.strip() + (m.group(2) or "")
                except (OSError, subprocess.CalledProcessError):
                    pass
        return cache[name]

    return demangle


def check_calls(objdump, exe, entries, callback_bytes):
    if not os.path.isfile(exe):
        fail("%s is missing (build the x86 program first)" % exe)
        return
    image = Image(exe)
    dis = Disassembly(objdump, image)
    demangle = demangler(objdump)
    imports = image.imports()
    slot = next((a for a, n in imports.items() if n == "GetProcAddress"), None)
    if slot is None:
        fail("%s does not import GetProcAddress" % exe)
        return

    # The functions that fetch entry points: those that name GetProcAddress's
    # import slot or call its jump thunk.
    thunks = {a for a, i in dis.insns.items() if i.op == "jmp" and i.args and parse_memory(i.args[0]) is not None
              and parse_memory(i.args[0])[4] == slot}  # fmt: skip
    fetching = set()
    for insn in dis.insns.values():
        if (insn.op == "call" and insn.target in thunks) or any(
            (parse_memory(a) or (0, 0, 0, 0, None))[4] == slot for a in insn.args
        ):
            start = dis.symbol_at(insn.addr)
            # A .cold part is followed from its function.
            name = dis.symbols[start].split(".cold")[0]
            fetching |= {a for a, n in dis.symbols.items() if n == name}
    fetching -= thunks

    fetched, reached = {}, set()
    callbacks, checked = set(), 0
    for entry in sorted(fetching):
        flow = FunctionFlow(dis, imports, set(entries), entry)
        flow.run()
        for place in flow.lost:
            fail("%s: a path cannot be followed at %s" % (demangle(dis.symbols[entry]), place))
        fetched.update(flow.fetches)
        for insn, vendors, state in flow.vendor_calls():
            where = "0x%x in %s" % (insn.addr, demangle(dis.name_at(insn.addr)))
            growth, found = stack_growth_after_call(dis, insn)
            for _, name, fetch in vendors:
                reached.add(fetch)
                n = entries[name]
                if growth != n:
                    shown = "'%s' at 0x%x" % (found.text, found.addr) if found else "none before the next branch"
                    fail("%s calls %s through a pointer compiled for a callee that leaves its %d bytes of arguments: "
                         "the stack is not grown back with 'sub esp,0x%x' (the first instruction after the call that "
                         "uses esp: %s)" % (where, name, n, n, shown))
                else:
                    checked += 1
                    print("  %s calls %s, then 'sub esp,0x%x': the callee removed its arguments" % (where, name, n))
                if name == "_TVM_Open@8":
                    passed = flow.value(state, "DWORD PTR [esp+0x4]")
                    if any(v[0] != "const" for v in passed):
                        fail("%s: cannot tell which callback it passes to _TVM_Open@8" % where)
                    callbacks |= {v[1] for v in passed if v[0] == "const"}
    print("%d calls through fetched entry points are compiled for a callee that removes its own arguments" % checked)

    # No fetch of a vendor name escaped the analysis, and each reached a call.
    for fetch, name in sorted(fetched.items()):
        if fetch not in reached:
            fail("0x%x in %s fetches %s, and no call through the pointer it answers was found"
                 % (fetch, demangle(dis.name_at(fetch)), name))  # fmt: skip
    held = [(va, name) for name in entries for va in image.strings(".rdata", name)]
    if not held:
        fail("%s holds none of mAgicTV5's entry point names" % exe)
    for va, name in sorted(held):
        if name not in fetched.values():
            fail("%s holds the name %s (at 0x%x), but no fetch of it was followed to its calls" % (exe, name, va))

    # 3: the callback handed to _TVM_Open@8.
    if not callbacks:
        fail("%s: no call of _TVM_Open@8 was found, so its callback was not checked" % exe)
    for address in sorted(callbacks):
        if address not in dis.symbols:
            fail("the callback passed to _TVM_Open@8, 0x%x, is no function of %s" % (address, exe))
            continue
        name = demangle(dis.symbols[address])
        if check_returns(dis, address, callback_bytes, "the callback %s" % name):
            print("the callback passed to _TVM_Open@8, %s, returns with 'ret 0x%x' on every path"
                  % (name, callback_bytes))  # fmt: skip


def main():
    if len(sys.argv) != 5:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    objdump, header, exe, standin = sys.argv[1:]
    entries, callback_bytes = read_header(header)
    check_exports(objdump, standin, entries)
    check_calls(objdump, exe, entries, callback_bytes)
    if FAILURES:
        print("%d check(s) failed" % len(FAILURES))
        return 1
    print("the x86 build calls and is called as stdcall wherever mAgicTV5's interface says so")
    return 0


if __name__ == "__main__":
    sys.exit(main())
