#!/usr/bin/env python3
"""Lists every if, else, for and while whose controlled statement has no braces.

The house writes braces on every controlled statement, so that a line added
under a condition is always inside it. clang-format cannot add them (the
version here has no such option); this check finds what it cannot, and
clang-tidy's readability-braces-around-statements (.clang-tidy) fixes them.
Reads the files named on the command line; exits 1 when it finds one.
"""
import re
import sys

CONTROL = re.compile(r"^\s*(?:\}\s*)?(?:else\s+if|if|for|while)\s*\(")
ELSE = re.compile(r"^\s*(?:\}\s*)?else\s*$")


def strip_noise(line):
    """The line without its string and character literals and line comment."""
    line = re.sub(r'"(?:\\.|[^"\\])*"', '""', line)
    line = re.sub(r"'(?:\\.|[^'\\])*'", "''", line)
    return line.split("//", 1)[0]


def next_code(lines, i):
    """The index and text of the first line at or after i that holds code."""
    while i < len(lines):
        text = strip_noise(lines[i]).strip()
        if text:
            return i, text
        i += 1
    return i, ""


def faults(lines):
    for i, raw in enumerate(lines):
        line = strip_noise(raw)
        if ELSE.match(line):
            _, text = next_code(lines, i + 1)
            if not (text.startswith("{") or re.match(r"if\s*\(", text)):
                yield i + 1
            continue
        match = CONTROL.match(line)
        if not match:
            continue
        # Walk to the parenthesis that closes the condition, across lines.
        depth = 0
        j, k = i, match.end() - 1
        rest = None
        while j < len(lines) and rest is None:
            text = strip_noise(lines[j])
            while k < len(text):
                if text[k] == "(":
                    depth += 1
                elif text[k] == ")":
                    depth -= 1
                    if depth == 0:
                        rest = text[k + 1 :].strip()
                        break
                k += 1
            if rest is None:
                j, k = j + 1, 0
        if rest is None:
            continue
        if rest.startswith("{") or rest == ";" and line.lstrip().startswith("}"):
            continue  # braced, or the end of a do-while
        if rest == "":
            _, text = next_code(lines, j + 1)
            if text.startswith("{"):
                continue
        yield i + 1


def main(paths):
    found = 0
    for path in paths:
        with open(path, encoding="utf-8", errors="replace") as source:
            lines = source.read().split("\n")
        for number in faults(lines):
            print(f"{path}:{number}: a controlled statement without braces")
            found += 1
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
