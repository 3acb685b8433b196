// TvpAcs.dll of the stand-in: external inputs, the area code and the station
// preset table. Inputs and area come from the state file; the preset table is
// mAgicTV5's own registry table, so that what a program writes there is what
// this library answers.
#include "Call.h"
#include "EntryNames.h"
#include "Helpers.h"
#include "afx/Handles.h"

#include <cstring>
#include <type_traits>

using namespace standin;

namespace
{

// A subkey of HKEY_CURRENT_USER, so each Windows user has a table of their own. A value's name is
// the station, its REG_DWORD data the channel identifier. Both readers below open the key with
// KEY_READ; nothing in this library writes to it.
const wchar_t kExtTable[] = L"Software\\I-O DATA\\Kilimanjaro\\TvpAcs\\ExtTable";

// TVP connections of this process.
HandleTable g_connections(0x54500001);

// Whether this call that lists the inputs is refused as by a busy mAgicTV5.
bool InputsRefused(State& state, bool& changed, std::string& detail)
{
    // A reference, not a copy: what the draw alters in the switches must be altered in the state
    // itself, and `changed` tells the caller of this function that it was.
    Switches& sw = state.switches;
    if (!DrawBusy(sw.dwFailInputsNext, sw.dwFailInputsOneIn, sw.dwSeed, changed))
    {
        return false;
    }
    detail = "busy by switch";
    return true;
}

// One entry of the table. The name stays wide, as the registry gives it, and is converted only
// when TVP_GetExternalPresetFromIndex hands it out.
struct Preset
{
    std::wstring strStation;
    DWORD dwChannel;
};

// The table's entries: its REG_DWORD values, in the registry's order. Values
// of another type are no entries.
std::vector<Preset> ReadPresets()
{
    std::vector<Preset> presets;
    afx::RegKey key;
    // A key that is missing or cannot be opened counts as an empty table, not as a failure: the
    // count is then 0 and every index is past the end.
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kExtTable, 0, KEY_READ, key.put()) != ERROR_SUCCESS)
    {
        return presets;
    }
    std::wstring name(16384, L'\0'); // the longest value name the registry allows
    for (DWORD index = 0;; ++index)
    {
        // RegEnumValueW takes the room in the buffer and gives back the length of the name,
        // without its terminator. Both sizes must therefore be set anew on each turn: after a name
        // of 3 characters, cchName would otherwise offer the next name room for 2 and a
        // terminator.
        DWORD cchName = static_cast<DWORD>(name.size());
        DWORD type = 0;
        DWORD data = 0;
        DWORD cbData = sizeof data;
        LONG status = ::RegEnumValueW(key.get(), index, &name[0], &cchName, nullptr, &type,
                                      reinterpret_cast<BYTE*>(&data), &cbData);
        if (status == ERROR_NO_MORE_ITEMS)
        {
            break;
        }
        // Data longer than four bytes makes the call fail with ERROR_MORE_DATA, and such a value
        // is passed over. The size is tested as well as the type because the registry does not
        // enforce it: a value marked REG_DWORD may hold fewer bytes.
        if (status == ERROR_SUCCESS && type == REG_DWORD && cbData == sizeof data)
        {
            // The buffer keeps its full length and may hold the rest of an earlier, longer name,
            // so only the first cchName characters belong to this entry.
            presets.push_back({name.substr(0, cchName), data});
        }
    }
    return presets;
}

// The channel identifier of a station's entry; false when it has none.
bool LookUpPreset(const std::wstring& station, DWORD& dwChannel)
{
    if (station.empty())
    {
        return false; // an empty name would address the key's default value
    }
    afx::RegKey key;
    // The key is opened afresh for each lookup, so an entry written between two calls is found by
    // the second.
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kExtTable, 0, KEY_READ, key.put()) != ERROR_SUCCESS)
    {
        return false;
    }
    DWORD type = 0;
    DWORD data = 0;
    DWORD cbData = sizeof data;
    // The registry compares value names without regard to case, and so does this lookup.
    LONG status =
        ::RegQueryValueExW(key.get(), station.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &cbData);
    // The same tests of type and size as in ReadPresets, so that a value the listing passes over
    // is not found by name either. dwChannel is left as it was on failure.
    if (status != ERROR_SUCCESS || type != REG_DWORD || cbData != sizeof data)
    {
        return false;
    }
    dwChannel = data;
    return true;
}

// Whether the installation's helper loads by its bare name, as the library
// loads it when a connection opens: from wherever the process's library
// search leads, which must include this library's own folder.
bool HelperLoads()
{
    // If a module of that name is already loaded in the process, Windows returns that one without
    // searching the disk.
    const afx::LibraryModule helper(::LoadLibraryW(kTvpCoreFile));
    if (!helper)
    {
        return false;
    }
    // GetProcAddress returns a generic function pointer. The step through void (*)() keeps
    // compilers from warning about a cast between unlike function types. The final type must match
    // TvpCoreMark in TvpCore.cpp: no arguments, a DWORD returned.
    auto* pfnMark =
        reinterpret_cast<DWORD (*)()>(reinterpret_cast<void (*)()>(::GetProcAddress(helper.get(), kTvpCoreEntry)));
    // The null test has to come first, since a library of the same file name may lack the entry.
    // Comparing the mark then tells the helper from another library that happens to export that
    // name.
    return pfnMark != nullptr && pfnMark() == kTvpCoreMark;
}

// Serves both listing calls. With two inputs, the first call writes input 0 and sets the position
// to 1, the next writes input 1 and sets it to 2, and the one after finds 2 >= 2 and gets the end
// answer. Position and record are not touched at the end, so asking again ends again.
DWORD WriteInput(const State& state, DWORD dwIndex, DWORD* pdwPosition, tagTVCHANNELINFO* pInfo)
{
    // The index comes from the caller's position, so it is tested on each call. This also covers
    // an empty list, and a list that has become shorter since the position was given.
    if (dwIndex >= state.inputs.size())
    {
        return state.switches.dwListEnd;
    }
    // bUsable is not looked at here: an unusable input is listed like any other, so a listing can
    // give more inputs than TVP_GetNumofEnableExternalInputs counts.
    ToRecord(state.inputs[dwIndex].channel, *pInfo);
    *pdwPosition = dwIndex + 1;
    return kOk;
}

} // namespace

extern "C"
{

    // The pointer to member picks this library's own refusal switch for the shared start-up code;
    // TvmCtl.dll passes its own. The helper is not loaded here, because LoadLibrary must not be
    // called from DllMain, under the loader lock. TVP_Open does it.
    BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
    {
        return AttachUnlessRefused(hInstance, dwReason, &Switches::bRefuseTvpAcs);
    }

    DWORD WINAPI TVP_Open(DWORD* phTvp, DWORD dwZero)
    {
        return RunCall(tv::TvpOpen::Name,
                       [&](State&, bool&, std::string& detail)
                       {
                           // Set before any check, so that a refused call reports its argument
                           // too. The value has no other effect.
                           detail = std::to_string(dwZero);
                           if (phTvp == nullptr)
                           {
                               return kBadArgument;
                           }
                           // Tested on each open, before a handle is made: when the helper does
                           // not load, no connection is left in the table and *phTvp is not
                           // written.
                           if (!HelperLoads())
                           {
                               return kNoHelper;
                           }
                           *phTvp = g_connections.Open(nullptr);
                           return kOk;
                       });
    }

    // Takes the address of the handle, where TVM_Close takes the handle itself. The caller's
    // variable is only read, and keeps the old number after the close.
    DWORD WINAPI TVP_Close(DWORD* phTvp)
    {
        return RunCall(tv::TvpClose::Name,
                       [&](State&, bool&, std::string&)
                       {
                           if (phTvp == nullptr)
                           {
                               return kBadArgument;
                           }
                           return g_connections.Close(*phTvp) ? kOk : kBadHandle;
                       });
    }

    DWORD WINAPI TVP_GetAreaCode(DWORD hTvp, int* pnArea, int* pnSecond)
    {
        return RunConnectedCall(tv::TvpGetAreaCode::Name, g_connections, hTvp,
                                [&](State& state, bool&, std::string&)
                                {
                                    // Both pointers are tested before either is written, so a
                                    // refused call leaves no half answer.
                                    if (pnArea == nullptr || pnSecond == nullptr)
                                    {
                                        return kBadArgument;
                                    }
                                    *pnArea = state.nArea;
                                    *pnSecond = state.nAreaSecond;
                                    return kOk;
                                });
    }

    DWORD WINAPI TVP_GetNumofEnableExternalInputs(DWORD hTvp, int* pnCount)
    {
        return RunConnectedCall(tv::TvpGetNumofEnableExternalInputs::Name, g_connections, hTvp,
                                [&](State& state, bool&, std::string&)
                                {
                                    if (pnCount == nullptr)
                                    {
                                        return kBadArgument;
                                    }
                                    int count = 0;
                                    for (const Input& input : state.inputs)
                                    {
                                        // Of three inputs with one not usable, the answer is 2. It
                                        // is therefore no bound for the positions of the listing,
                                        // which runs over all three.
                                        count += input.bUsable ? 1 : 0;
                                    }
                                    *pnCount = count;
                                    return kOk;
                                });
    }

    DWORD WINAPI TVP_GetNumOfExternalPreset(DWORD hTvp, int* pnCount)
    {
        return RunConnectedCall(tv::TvpGetNumOfExternalPreset::Name, g_connections, hTvp,
                                [&](State&, bool&, std::string&)
                                {
                                    // The count comes from the same reading of the registry as
                                    // TVP_GetExternalPresetFromIndex uses: a count of n means that
                                    // indexes 0 to n - 1 are valid, as long as nobody changes the
                                    // table in between.
                                    if (pnCount == nullptr)
                                    {
                                        return kBadArgument;
                                    }
                                    *pnCount = static_cast<int>(ReadPresets().size());
                                    return kOk;
                                });
    }

    DWORD WINAPI TVP_GetFirstExternalInfo(DWORD hTvp, DWORD* pdwPosition, tagTVCHANNELINFO* pInfo)
    {
        return RunConnectedCall(tv::TvpGetFirstExternalInfo::Name, g_connections, hTvp,
                                [&](State& state, bool& changed, std::string& detail)
                                {
                                    if (pdwPosition == nullptr || pInfo == nullptr)
                                    {
                                        return kBadArgument;
                                    }
                                    // Drawn only after the arguments have passed, so a call with a
                                    // null pointer uses up no refusal. A refused call writes
                                    // neither position nor record, and the caller can simply
                                    // repeat it.
                                    if (InputsRefused(state, changed, detail))
                                    {
                                        return BusyAnswer(state);
                                    }
                                    return WriteInput(state, 0, pdwPosition, pInfo);
                                });
    }

    DWORD WINAPI TVP_GetNextExternalInfo(DWORD hTvp, DWORD* pdwPosition, tagTVCHANNELINFO* pInfo)
    {
        return RunConnectedCall(tv::TvpGetNextExternalInfo::Name, g_connections, hTvp,
                                [&](State& state, bool& changed, std::string& detail)
                                {
                                    if (pdwPosition == nullptr || pInfo == nullptr)
                                    {
                                        return kBadArgument;
                                    }
                                    // The same switches as for the first call: a refusal set for
                                    // the next input listing falls on whichever of the two calls
                                    // comes first.
                                    if (InputsRefused(state, changed, detail))
                                    {
                                        return BusyAnswer(state);
                                    }
                                    // The position is the index of the input that comes next; a list
                                    // that never ends gives the last input again.
                                    if (state.switches.bRepeatNextInput)
                                    {
                                        // With position 2, input 1 was given last: it is written
                                        // again and the position becomes 2 again, so the listing
                                        // stays there. Position 0 means that no input has been
                                        // given yet, so there is none to repeat, and the unsigned
                                        // subtraction would wrap.
                                        return *pdwPosition == 0
                                                   ? state.switches.dwListEnd
                                                   : WriteInput(state, *pdwPosition - 1, pdwPosition, pInfo);
                                    }
                                    return WriteInput(state, *pdwPosition, pdwPosition, pInfo);
                                });
    }

    DWORD WINAPI TVP_GetExternalPresetFromIndex(DWORD hTvp, DWORD dwIndex, char* pszName, DWORD* pdwValue)
    {
        return RunConnectedCall(tv::TvpGetExternalPresetFromIndex::Name, g_connections, hTvp,
                                [&](State&, bool&, std::string& detail)
                                {
                                    detail = std::to_string(dwIndex);
                                    if (pszName == nullptr || pdwValue == nullptr)
                                    {
                                        return kBadArgument;
                                    }
                                    // The table is read anew for each index. The index is a place
                                    // in the registry's own order, so adding or deleting a value
                                    // during a walk can shift the entries that follow.
                                    std::vector<Preset> presets = ReadPresets();
                                    // The end is always kNoMore here; the dwListEnd switch governs
                                    // the listing of inputs, not this table.
                                    if (dwIndex >= presets.size())
                                    {
                                        return kNoMore;
                                    }
                                    // The caller's buffer holds more than 128 bytes; 128 are written at
                                    // most, terminator included.
                                    if (!WideToAnsi(presets[dwIndex].strStation, pszName, 128))
                                    {
                                        // One name that cannot be converted fails this index
                                        // alone. The entry still counts in
                                        // TVP_GetNumOfExternalPreset, and later indexes stay
                                        // valid. *pdwValue is not written.
                                        return kNoAnsiName;
                                    }
                                    *pdwValue = presets[dwIndex].dwChannel;
                                    return kOk;
                                });
    }

    DWORD WINAPI TVP_GetExternalPreset(DWORD hTvp, const char* pszStation, DWORD* pdwChannel)
    {
        return RunConnectedCall(tv::TvpGetExternalPreset::Name, g_connections, hTvp,
                                [&](State& state, bool& changed, std::string& detail)
                                {
                                    if (pszStation == nullptr || pdwChannel == nullptr)
                                    {
                                        return kBadArgument;
                                    }
                                    Switches& sw = state.switches;
                                    // Lookups have their own pair of refusal switches, apart from
                                    // those of the input listing, but draw on the same seed.
                                    if (DrawBusy(sw.dwFailPresetNext, sw.dwFailPresetOneIn, sw.dwSeed, changed))
                                    {
                                        detail = "busy by switch";
                                        return BusyAnswer(state);
                                    }
                                    // Station names come in a 128-byte buffer; one that is not terminated
                                    // there is not read further.
                                    size_t cb = strnlen(pszStation, 128);
                                    // strnlen gives 128 when there is no terminator among the
                                    // first 128 bytes. The longest name accepted thus has 127
                                    // bytes, which is also the most that
                                    // TVP_GetExternalPresetFromIndex writes before its terminator.
                                    if (cb == 128)
                                    {
                                        return kBadArgument;
                                    }
                                    DWORD dwChannel = 0;
                                    // A missing table, a missing value and a value that is no
                                    // REG_DWORD all give the same answer, kNotInTable.
                                    if (!LookUpPreset(AnsiToWide(pszStation, cb), dwChannel))
                                    {
                                        return kNotInTable;
                                    }
                                    *pdwChannel = dwChannel;
                                    return kOk;
                                });
    }

} // extern "C"

// Exports with C linkage carry no type information, so the linker cannot notice a wrong signature.
// These checks compare return type, parameters and, on 32-bit x86, the calling convention with the
// tv:: declarations, and turn a mismatch into a build error instead of a damaged stack at run
// time. A new entry point needs its own line here.
static_assert(std::is_same<decltype(TVP_Open), tv::TvpOpen::Fn>::value, "signature");
static_assert(std::is_same<decltype(TVP_Close), tv::TvpClose::Fn>::value, "signature");
static_assert(std::is_same<decltype(TVP_GetAreaCode), tv::TvpGetAreaCode::Fn>::value, "signature");
static_assert(std::is_same<decltype(TVP_GetNumofEnableExternalInputs), tv::TvpGetNumofEnableExternalInputs::Fn>::value,
              "signature");
static_assert(std::is_same<decltype(TVP_GetNumOfExternalPreset), tv::TvpGetNumOfExternalPreset::Fn>::value,
              "signature");
static_assert(std::is_same<decltype(TVP_GetFirstExternalInfo), tv::TvpGetFirstExternalInfo::Fn>::value, "signature");
static_assert(std::is_same<decltype(TVP_GetNextExternalInfo), tv::TvpGetNextExternalInfo::Fn>::value, "signature");
static_assert(std::is_same<decltype(TVP_GetExternalPresetFromIndex), tv::TvpGetExternalPresetFromIndex::Fn>::value,
              "signature");
static_assert(std::is_same<decltype(TVP_GetExternalPreset), tv::TvpGetExternalPreset::Fn>::value, "signature");
