// The framework's exceptions. CAtlException is the one the program meets: a
// CTime built from impossible fields raises it. CFileException reports a read
// that failed part-way.
#pragma once

#include "afx/Types.h"

class CAtlException
{
public:
    explicit CAtlException(HRESULT hr = E_FAIL) : m_hr(hr) {}
    operator HRESULT() const { return m_hr; }

    HRESULT m_hr;
};

[[noreturn]] inline void AtlThrow(HRESULT hr)
{
    throw CAtlException(hr);
}

class CFileException
{
public:
    explicit CFileException(unsigned long lOsError = 0) : m_lOsError(lOsError) {}

    unsigned long m_lOsError;
};
