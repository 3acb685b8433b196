// CStdioFile: a file read as the run time's text stream does it. CR LF pairs
// arrive as a single LF, a lone CR stays, and a Ctrl-Z byte ends the text.
#pragma once

#include "afx/RawFile.h"
#include "afx/Types.h"

class CStdioFile
{
public:
    enum OpenFlags : unsigned
    {
        modeRead = 0x0000,
        typeText = 0x4000,
    };

    CStdioFile() = default;
    CStdioFile(const CStdioFile&) = delete;
    CStdioFile& operator=(const CStdioFile&) = delete;

    // Opens an existing file for reading, letting other programs read, write,
    // rename or delete it meanwhile: a browser, an indexer or a virus scanner
    // may hold a fresh download. A program that holds it without sharing is
    // waited for about two seconds. Fails for a missing file, one still held
    // after that, and anything but a file on disk (a pipe, a device). A path
    // may be of any length.
    bool Open(const wchar_t* pszFileName, unsigned nOpenFlags = modeRead | typeText);

    // Reads up to nCount bytes of text in one call; fewer only at the end of
    // the text. Raises CFileException when the system reports a read error.
    unsigned Read(void* lpBuf, unsigned nCount);

    void Close();

private:
    // Next raw byte, or -1 at the end of the file.
    int PeekRaw();
    void Consume() { ++m_nPos; }

    afx::RawFile m_file;
    unsigned char m_raw[4096] = {};
    size_t m_nPos = 0;
    size_t m_nLen = 0;
    bool m_bEnd = false; // the end of the text has been reached
};
