// A folder of the test's own under the system's temporary folder, removed with
// everything in it when the test ends.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

    // Writes the bytes as they are (no line-end translation) and returns the
    // file's path.
    std::filesystem::path Write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path m_path;
};

inline TempDir::TempDir()
{
    static unsigned counter = 0;
    const auto base = std::filesystem::temp_directory_path();
    for (;;)
    {
        m_path = base / ("yorvane-test-" + std::to_string(std::random_device{}()) + "-" + std::to_string(++counter));
        if (std::filesystem::create_directories(m_path))
        {
            break;
        }
    }
}

inline TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

inline std::filesystem::path TempDir::Write(const std::string& name, const std::string& bytes) const
{
    const auto file = m_path / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}
