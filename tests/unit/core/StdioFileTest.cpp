#include "afx/StdioFile.h"

#include "support/LongPathFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{

std::string ReadAll(const std::filesystem::path& file, unsigned count)
{
    CStdioFile f;
    if (!f.Open(file.wstring().c_str()))
    {
        return "<not opened>";
    }
    std::string buffer(count, '\0');
    const unsigned n = f.Read(&buffer[0], count);
    buffer.resize(n);
    return buffer;
}

} // namespace

TEST(StdioFileTest, ReadsTextAsTheRunTimeDoes)
{
    TempDir dir;
    struct Case
    {
        const char* name;
        std::string bytes;
        std::string want;
    } cases[] = {
        {"CR LF becomes LF", "a\r\nb\r\n", "a\nb\n"},
        {"a lone CR stays", "a\rb\r", "a\rb\r"},
        {"CR CR LF keeps the first CR", "a\r\r\nb", "a\r\nb"},
        {"Ctrl-Z ends the text", std::string("ab\x1A") + "cd", "ab"},
        {"CR before Ctrl-Z stays", "a\r\x1A\n", "a\r"},
        {"NUL bytes are text", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"empty file", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadAll(dir.Write("case.txt", c.bytes), 100), c.want);
    }
}

TEST(StdioFileTest, ReadsUpToTheCountInOneCall)
{
    TempDir dir;
    // A CR LF pair that straddles the reader's internal 4096-byte buffer.
    std::string bytes(4095, 'x');
    bytes += "\r\nyz";
    const auto file = dir.Write("long.txt", bytes);

    EXPECT_EQ(ReadAll(file, 4097), std::string(4095, 'x') + "\ny");
    EXPECT_EQ(ReadAll(file, 10), std::string(10, 'x'));

    CStdioFile f;
    ASSERT_TRUE(f.Open(file.wstring().c_str()));
    std::string head(4095, '\0');
    EXPECT_EQ(f.Read(&head[0], 4095), 4095u);
    char tail[8] = {};
    EXPECT_EQ(f.Read(tail, sizeof tail), 3u);
    EXPECT_EQ(std::string(tail, 3), "\nyz");
    EXPECT_EQ(f.Read(tail, sizeof tail), 0u);
}

TEST(StdioFileTest, DoesNotOpenMissingFiles)
{
    TempDir dir;
    CStdioFile f;
    EXPECT_FALSE(f.Open((dir / "missing.tvpid").wstring().c_str()));
}

// A browser may save a download in folders whose path passes 260 characters.
TEST(StdioFileTest, OpensPathsLongerThan260Characters)
{
    TempDir dir;
    const LongPathFile file(dir.path(), L"long.tvpid", "x\r\n");
    ASSERT_GT(file.path().wstring().size(), 300u);

    struct Case
    {
        const char* name;
        std::wstring path;
    } cases[] = {
        {"full path", file.path().wstring()},
        {"through a folder and back",
         (file.folder() / ".." / file.folder().filename() / file.path().filename()).wstring()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CStdioFile f;
        ASSERT_TRUE(f.Open(c.path.c_str()));
        char text[8] = {};
        EXPECT_EQ(f.Read(text, sizeof text), 2u);
        EXPECT_EQ(std::string(text), "x\n");
    }
}

#if !defined(_WIN32)
// Only a file on disk is opened (the Windows twin refuses pipes and devices):
// a FIFO is refused at once, whoever holds its other end.
TEST(StdioFileTest, DoesNotOpenAFifo)
{
    TempDir dir;
    const auto fifo = dir / "fifo.tvpid";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A holder of both ends, so that even an open that waits for a writer
    // returns here.
    const int holder = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    CStdioFile f;
    EXPECT_FALSE(f.Open(fifo.wstring().c_str()));
    ::close(holder);
}
#endif
