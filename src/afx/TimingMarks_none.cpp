#include "afx/TimingMarks.h"

void afx::TimingMark(const char*) {}
