// SplitCSV over arbitrary lines, and the promise of ReplaceTag that its text
// read back from a quoted field comes back whole.
#include "moji/Moji.h"

#include <cstddef>
#include <cstdint>

namespace
{

// Each byte is one character: quotation marks, commas and the rest of ASCII
// are what the reader cares about.
CString ToLine(const uint8_t* data, size_t size)
{
    CString str;
    for (size_t i = 0; i < size; ++i)
    {
        str += static_cast<wchar_t>(data[i]);
    }
    return str;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMoji moji;
    const CString strInput = ToLine(data, size);

    // Every call consumes at least one character until the line is empty, and
    // no field is longer than what it consumed.
    CString strLine = strInput;
    do
    {
        const int cchBefore = strLine.GetLength();
        const CString strField = moji.SplitCSV(strLine);
        const int cchUsed = cchBefore - strLine.GetLength();
        if (cchBefore > 0 && cchUsed <= 0)
        {
            __builtin_trap();
        }
        if (strField.GetLength() > cchUsed)
        {
            __builtin_trap();
        }
    } while (!strLine.IsEmpty());

    // A cleaned text written into a quoted field ends that field only at its
    // closing quotation mark.
    const CString strClean = moji.ReplaceTag(strInput);
    CString strCsv = L"\"" + strClean + L"\",tail";
    if (moji.SplitCSV(strCsv) != strClean || strCsv != L"tail")
    {
        __builtin_trap();
    }
    return 0;
}
