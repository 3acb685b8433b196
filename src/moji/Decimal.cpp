/*
 * Scans a wide string once, front to back, accumulating digits below zero and clamping to the
 * range of int.
 */
#include "moji/Decimal.h"

#include <climits>

namespace moji
{

int ReadDecimal(const wchar_t* pszText)
{
    if (!pszText)
    {
        return 0;
    }
    const wchar_t* p = pszText;
    while (*p == L' ' || (*p >= L'\t' && *p <= L'\r'))
    {
        ++p;
    }
    bool bNegative = false;
    if (*p == L'+' || *p == L'-')
    {
        bNegative = *p++ == L'-';
    }
    // Accumulate as a negative number, whose range holds INT_MIN.
    long long value = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p)
    {
        value = value * 10 - (*p - L'0');
        // Checked after each digit, so long long cannot overflow however many digits follow.
        if (value < static_cast<long long>(INT_MIN))
        {
            return bNegative ? INT_MIN : INT_MAX;
        }
    }
    if (bNegative)
    {
        return static_cast<int>(value);
    }
    // Without a minus, "2147483648" passes the loop as INT_MIN, but its negation exceeds INT_MAX.
    return value < -static_cast<long long>(INT_MAX) ? INT_MAX : static_cast<int>(-value);
}

} // namespace moji
