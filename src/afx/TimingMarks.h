// Where the time of a start goes: a mark records the performance counter
// under its name. Only the benchmark's build keeps marks (TimingMarks_kept);
// there the marks of a process go, when it ends, to the file that
// YORVANE_TIMING_MARKS_FILE names, one "name counter" line each. In every
// other build a mark does nothing.
#pragma once

namespace afx
{

// The name must outlive the process's marks: a string literal.
void TimingMark(const char* pszName);

} // namespace afx
