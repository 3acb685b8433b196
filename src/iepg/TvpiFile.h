// CTvpiFile: one iEPG file of either kind (analog .tvpi, digital .tvpid) read
// into memory. The reader only reads.
#pragma once

#include "afx/String.h"
#include "afx/Time.h"
#include "afx/Types.h"

#include <cstddef>

class CTvpiFile
{
public:
    // Only this much of a file is read, and the decoded text holds at most
    // kMaxChars - 1 characters.
    static constexpr unsigned kMaxBytes = 4500;
    static constexpr unsigned kMaxChars = 4500;

    // Reads the file at once. A file that cannot be opened, or whose first line
    // names neither kind, leaves the document empty (IsRead() false). The
    // first line names a kind when it is the kind's content type but for the
    // case of ASCII letters and blanks or tabs, as MIME allows; the text is
    // decoded in the charset it names there (Shift_JIS, in any of its
    // spellings, when it names none, or UTF-8), whatever the system's code
    // page. A charset the reader does not know names no kind.
    // Raises CAtlException when
    // the header's date and time cannot be read (a field out of range or
    // missing), and CFileException when reading fails part-way.
    explicit CTvpiFile(const wchar_t* pszFileName);

    // The same document from bytes already read as the text stream delivers
    // them (LF line ends, nothing after a Ctrl-Z); only the first kMaxBytes
    // count. Raises as the constructor does.
    static CTvpiFile FromText(const void* pText, size_t cbText);

    // True when the file was read as an iEPG document of either kind with its
    // kind's version (or none); false for an empty document, a file that
    // cannot be opened, or one whose first line or version is another.
    bool IsRead() const { return m_bRead; }

    CString GetStation() const { return m_strStation; }
    CString GetTitle() const { return m_strTitle; }
    CString GetDescription() const { return m_strDescription; }
    // mAgicTV5's genre number for the major genre of "genre-1: " (ARIB
    // STD-B10, low four bits); 9 for an analog document, which has none.
    DWORD GetGenre() const;

    CString m_strStation;
    CString m_strTitle;
    CString m_strSubtitle;
    CString m_strDescription;
    CTime m_tStart;
    CTime m_tEnd;
    int m_nGenre = 0;

private:
    bool m_bRead = false;

    CTvpiFile() = default;

    void Load(const wchar_t* pszFileName);
    // Decodes NUL-terminated bytes (at most kMaxBytes of them) and parses the
    // document they hold; the file and the in-memory path both end here.
    void LoadText(const char* pszText);
    void ParseTvpi(const CString& strRest);
    void ParseTvpid(const CString& strRest);
    void Parse(CString strRest, bool bDigital);
};
