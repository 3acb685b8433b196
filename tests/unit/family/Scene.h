// The scenes of CTollam's tests: files and folders, registry keys under
// HKEY_CURRENT_USER that a test sets and puts back, the folder override, and
// the few Wine-specific steps a scene needs (Unix paths and links).
#pragma once

#include "support/TempDir.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace scene
{

std::wstring ProgramFolder();

bool Exists(const std::wstring& path);

void MakeFolder(const std::wstring& path);

// Writes the bytes and then gives the file the attributes (0: none).
void MakeFile(const std::wstring& path, const std::string& bytes = "x", DWORD attributes = 0);

// The whole file, read while its writer may still hold it; empty when absent.
std::string ReadFileBytes(const std::wstring& path);

std::wstring FromUtf8(const std::string& bytes);

// Polls the condition for up to the given time.
bool WaitUntil(const std::function<bool()>& condition, int milliseconds = 15000);

// The Unix path of a Windows path when running under Wine; empty elsewhere.
std::string UnixPath(const std::wstring& path);

// Starts a Unix program under Wine. Wine does not report when it ends: the
// caller waits for its effect.
bool StartUnixTool(const wchar_t* tool, const std::string& arguments);

// A folder link at `link` that points to `target`: a Unix symbolic link under
// Wine (which shows it as a folder reparse point), a symbolic link elsewhere.
// False when the platform gives none.
bool MakeFolderLink(const std::wstring& link, const std::wstring& target);

void RemoveFolderLink(const std::wstring& link);

// Clears the read-only mark of everything in the folder (not through folder
// links), so that the folder can be removed whatever a test left in it.
void ClearReadOnly(const std::wstring& folder);

// Registry, all under HKEY_CURRENT_USER.

bool KeyExists(const std::wstring& path);

void MakeKey(const std::wstring& path);

void SetValue(const std::wstring& path, const std::wstring& name, DWORD type, const void* data, DWORD size);

// A string value with its terminator.
void SetText(const std::wstring& path, const std::wstring& name, const std::wstring& text, DWORD type = REG_SZ);

void SetDword(const std::wstring& path, const std::wstring& name, DWORD value);

struct Value
{
    bool present = false;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

Value GetValue(const std::wstring& path, const std::wstring& name);

void DeleteValue(const std::wstring& path, const std::wstring& name);

void DeleteTree(const std::wstring& path);

// The keys of a path, from the outermost, that do not exist yet: what a test
// that may create the path removes afterwards (if it is left empty).
std::vector<std::wstring> MissingKeys(const std::wstring& path);

// Removes those of the keys, innermost first, that hold no subkey and no value.
void RemoveEmptyKeys(const std::vector<std::wstring>& keys);

// The family's folder override, cleared for the test and put back as it was
// afterwards: the values it names, and the keys if the test made them.
class FolderOverride
{
public:
    static constexpr const wchar_t* kKey = L"Software\\Tollam\\Folders";

    FolderOverride();
    ~FolderOverride();
    FolderOverride(const FolderOverride&) = delete;
    FolderOverride& operator=(const FolderOverride&) = delete;

    // name: L"" for the family root, L"TvGuide" or L"Datas".
    void Set(const std::wstring& name, const std::wstring& path, DWORD type = REG_SZ);

private:
    static constexpr const wchar_t* kNames[] = {L"", L"TvGuide", L"Datas"};
    std::vector<std::wstring> m_missingKeys;
    std::vector<Value> m_saved;
};

std::wstring Path(const TempDir& dir, const std::wstring& relative = std::wstring());

} // namespace scene
