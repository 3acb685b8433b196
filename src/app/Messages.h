// The texts of Yorvane's message boxes, composed in one place. Each begins
// with the sentence that says what happened; what follows names what it is
// about (the programme, the reservations in its way, the folders searched)
// and what the user can do next. Paragraphs are parted by an empty line.
#pragma once

#include "app/FileLook.h"

#include "afx/String.h"
#include "afx/Types.h"

#include <vector>

struct PROGRAMINFO;

namespace messages
{

// The programme's title, date and times, and station, a line each.
CString DescribeProgramme(const PROGRAMINFO& programme);
// A weekly reservation's repeat: its weekdays and its last date; empty for a
// one-off reservation.
CString WeeklyRepeat(DWORD dwContinue);

// An import's message with the file it is about, so that the messages of
// several files opened at once can be told apart.
CString ForFile(const CString& strMessage, const CString& strPath);

// Start-up: why mAgicTV5 cannot be used.
// No folder of `folders` (the program's first, then those of PATH) holds
// the library.
CString NotInstalled(const wchar_t* pszLibrary, const std::vector<CString>& folders);
// Both libraries loaded, and mAgicTV5 refused the connection.
CString ConnectionRefused();
CString NoUsableInput();

// The file.
CString Unreadable(FileLook look);
CString UnreadableTimes();

// The programme against mAgicTV5's reservations.
CString ProgrammeOver(const PROGRAMINFO& programme);
// The reservations on the programme's input that it overlaps; any number,
// none when they could not be told.
CString Collides(const PROGRAMINFO& programme, const std::vector<PROGRAMINFO>& collisions);
// Neither a collision nor anything else can be decided: not connected.
CString NotConnected();
// mAgicTV5 lists a reservation whose date the calendar refuses.
CString ImpossibleDate();
CString NotListed();
// mAgicTV5 answered no list of its external inputs that can be trusted.
CString InputsUnread();
CString Unconfirmed();
CString MadeUnreadable();
CString NotChanged(const PROGRAMINFO& reservation);
CString ScheduleLeftAlone();
CString ScheduleNotReplaced();

} // namespace messages
