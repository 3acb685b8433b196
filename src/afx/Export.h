// Marks the family's shared classes for export from the program that links
// them, so that the sibling tools of the family can call their methods. The
// host build has no export table: there the mark is empty.
#pragma once

#if defined(_WIN32)
#define YORVANE_FAMILY_API __declspec(dllexport)
#else
#define YORVANE_FAMILY_API
#endif
