// The stand-in's two windows, run modally on the calling thread: "新規予約",
// in which a registration is confirmed, and "予約変更", in which a stored
// reservation's title, description and input are changed. Both are real
// dialogs of TvmCtl.dll's resources (ids in DialogIds.h), so that a test or a
// program's worker thread can find them by title and press their buttons.
#pragma once

#include "State.h"

#include <string>

namespace standin
{

enum class DialogOutcome
{
    Ok,
    Cancel,
    Failed, // the window could not be made
};

// Shows a reservation about to be made, with the input of the scene that
// will record it. hOwner may be null. The scene's "dialogs" switch may answer
// the window itself once it is up.
DialogOutcome ShowNewReservation(HWND hOwner, const Reservation& reservation, const State& state);

// Shows a reservation to change; on OK it holds the title, description and
// input chosen (one of the scene's usable inputs, or its own).
DialogOutcome ShowModifyReservation(HWND hOwner, Reservation& reservation, const State& state);

// A record's time as the windows show it: "2009/04/06(月) 06:30"; without
// the weekday when the fields are no date.
std::wstring FormatTime(const SYSTEMTIME& st);

} // namespace standin
