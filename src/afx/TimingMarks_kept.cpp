#include "afx/TimingMarks.h"

#include <windows.h>

#include <cstdio>

namespace
{

// A start makes a dozen marks; later ones beyond the bound are dropped.
constexpr int kMostMarks = 64;

struct Mark
{
    const char* pszName;
    LONGLONG llCounter;
};

class Marks
{
public:
    void Add(const char* pszName)
    {
        LARGE_INTEGER now;
        ::QueryPerformanceCounter(&now);
        if (m_nCount < kMostMarks)
        {
            m_marks[m_nCount++] = {pszName, now.QuadPart};
        }
    }
    // Written when the process ends, long after the start it measures.
    ~Marks()
    {
        wchar_t szPath[MAX_PATH] = {};
        const DWORD cch = ::GetEnvironmentVariableW(L"YORVANE_TIMING_MARKS_FILE", szPath, MAX_PATH);
        if (cch == 0 || cch >= MAX_PATH)
        {
            return;
        }
        FILE* pFile = _wfopen(szPath, L"w");
        if (pFile == nullptr)
        {
            return;
        }
        for (int i = 0; i < m_nCount; ++i)
        {
            std::fprintf(pFile, "%s %lld\n", m_marks[i].pszName, static_cast<long long>(m_marks[i].llCounter));
        }
        std::fclose(pFile);
    }

private:
    Mark m_marks[kMostMarks] = {};
    int m_nCount = 0;
};

Marks s_marks;

} // namespace

void afx::TimingMark(const char* pszName)
{
    s_marks.Add(pszName);
}
