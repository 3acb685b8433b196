// A file whose path passes 260 characters: folders nested below a given one,
// made level by level and removed the same way, deepest first, when the scope
// ends. Neither the run time's recursive removal nor the shell's is trusted
// with such a tree: under Wine the first gives up on it, and the shell's
// delete of a folder that holds it empties the process's current folder
// instead.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

class LongPathFile
{
public:
    LongPathFile(const std::filesystem::path& under, const std::wstring& name, const std::string& bytes)
    {
        std::filesystem::path folder = under;
        for (int i = 0; i < 5; ++i)
        {
            folder /= std::wstring(60, L'a' + static_cast<wchar_t>(i));
            std::error_code ec;
            std::filesystem::create_directory(folder, ec);
            m_levels.push_back(folder);
        }
        m_file = folder / name;
        std::ofstream(m_file, std::ios::binary) << bytes;
    }
    ~LongPathFile()
    {
        std::error_code ec;
        std::filesystem::remove(m_file, ec);
        for (auto it = m_levels.rbegin(); it != m_levels.rend(); ++it)
        {
            std::filesystem::remove(*it, ec);
        }
    }
    LongPathFile(const LongPathFile&) = delete;
    LongPathFile& operator=(const LongPathFile&) = delete;

    const std::filesystem::path& path() const { return m_file; }
    // The deepest folder, which holds the file.
    const std::filesystem::path& folder() const { return m_levels.back(); }

private:
    std::vector<std::filesystem::path> m_levels;
    std::filesystem::path m_file;
};
