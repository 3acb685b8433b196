// Runs a test in another time zone of the C run time, and puts the old one
// back afterwards. Both run times read the same POSIX-style TZ values that the
// tests use (JST-9, EST5EDT).
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char* tz)
    {
        const char* old = std::getenv("TZ");
        m_hadOld = old != nullptr;
        if (m_hadOld)
        {
            m_old = old;
        }
        Set(tz);
    }
    ~ScopedTimeZone() { Set(m_hadOld ? m_old.c_str() : nullptr); }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    static void Set(const char* tz)
    {
#if defined(_WIN32)
        _putenv_s("TZ", tz ? tz : "");
        _tzset();
#else
        if (tz)
        {
            setenv("TZ", tz, 1);
        }
        else
        {
            unsetenv("TZ");
        }
        tzset();
#endif
    }

    bool m_hadOld = false;
    std::string m_old;
};
