#include "afx/StdioFile.h"

#include "afx/Exception.h"

namespace
{

// How long a file held by another program without sharing is waited for.
constexpr unsigned long kHeldFileWaitMs = 2000;

} // namespace

bool CStdioFile::Open(const wchar_t* pszFileName, unsigned nOpenFlags)
{
    (void)nOpenFlags; // reading text is the only mode the program uses
    Close();
    if (!pszFileName)
    {
        return false;
    }
    return m_file.OpenForReading(pszFileName, afx::RawFile::Sharing::All, kHeldFileWaitMs);
}

int CStdioFile::PeekRaw()
{
    if (m_nPos == m_nLen)
    {
        const long got = m_file.Read(m_raw, sizeof m_raw);
        if (got < 0)
        {
            throw CFileException(m_file.LastError());
        }
        m_nPos = 0;
        m_nLen = static_cast<size_t>(got);
        if (got == 0)
        {
            return -1;
        }
    }
    return m_raw[m_nPos];
}

unsigned CStdioFile::Read(void* lpBuf, unsigned nCount)
{
    if (!m_file.IsOpen())
    {
        return 0;
    }
    unsigned char* out = static_cast<unsigned char*>(lpBuf);
    unsigned n = 0;
    while (n < nCount && !m_bEnd)
    {
        const int b = PeekRaw();
        if (b < 0 || b == 0x1A)
        {
            m_bEnd = true;
            break;
        }
        Consume();
        // This peek may refill the buffer, so a CR LF split across two blocks still becomes one
        // LF; after a lone CR the next byte stays unread.
        if (b == '\r' && PeekRaw() == '\n')
        {
            Consume();
            out[n++] = '\n';
            continue;
        }
        out[n++] = static_cast<unsigned char>(b);
    }
    return n;
}

void CStdioFile::Close()
{
    m_file.Close();
    m_nPos = m_nLen = 0;
    m_bEnd = false;
}
