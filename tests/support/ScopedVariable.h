// An environment variable of this process set for the length of a scope, and
// removed when the scope ends however it ends: for the variables that shorten
// a bound in tests, which the programs a test starts inherit.
#pragma once

#include <windows.h>

#include <string>

class ScopedVariable
{
public:
    ScopedVariable(const wchar_t* pszName, const wchar_t* pszValue) : m_strName(pszName)
    {
        ::SetEnvironmentVariableW(pszName, pszValue);
    }
    ~ScopedVariable() { ::SetEnvironmentVariableW(m_strName.c_str(), nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::wstring m_strName;
};
