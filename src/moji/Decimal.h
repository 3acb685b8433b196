// Decimal number reading as the C run time's _wtoi does it, shared by the
// texts of CMoji and the iEPG reader.
#pragma once

namespace moji
{

// Leading white space is skipped, then an optional sign and the decimal digits
// up to the first other character; no digits give 0. A number beyond the range
// of int gives INT_MAX or INT_MIN.
int ReadDecimal(const wchar_t* pszText);

} // namespace moji
