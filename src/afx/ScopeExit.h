// Runs a call when its scope is left, whichever way (a return, an exception).
#pragma once

#include <utility>

namespace afx
{

template <typename F> class ScopeExit
{
public:
    explicit ScopeExit(F f) : m_f(std::move(f)) {}
    ~ScopeExit() { m_f(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F m_f;
};

template <typename F> ScopeExit<F> OnScopeExit(F f)
{
    return ScopeExit<F>(std::move(f));
}

} // namespace afx
