// The stand-in's whole state: the scene a test sets (external inputs, area
// code, reservations) and the switches that make it misbehave on purpose. It
// lives in one UTF-8 text file (README.md gives the format); this module turns
// that text into the model and back, and the model into mAgicTV5's records.
#pragma once

#include "magictv/VendorApi.h"

#include <string>
#include <vector>

namespace standin
{

// The parts of tagTVCHANNELINFO, with the name as wide text.
struct Channel
{
    WORD wReserved1 = 0;
    WORD wChannelNo = 0;
    DWORD dwChannel = 0;
    std::wstring strName;
    DWORD dwReserved3 = 0;
    WORD wReserved4 = 0;
    WORD wReserved5 = 0;
};

struct Input
{
    Channel channel;
    bool bUsable = true;
};

// Every field of tagTVMRESERVEINFO, with its texts as wide text.
struct Reservation
{
    DWORD dwReserveID = 0;
    DWORD dwReserved = 0;
    Channel channel;
    SYSTEMTIME stStart = {};
    SYSTEMTIME stEnd = {};
    DWORD dwMode = 0;
    std::wstring strTitle;
    std::wstring strDescription;
    DWORD dwContinue = 0;
    BYTE bReserved1 = 0;
    BYTE bOption = 0;
    BYTE bGenre = 0;
    BYTE bReserved2 = 0;
    // Not in the record: set once _TVM_StopReservation@12 has stopped the
    // reservation, so that a test can tell a stop from nothing.
    bool bStopped = false;
    // Not in the record: while GetTickCount is before this (0: never), the
    // listing calls leave the reservation out, as a mAgicTV5 whose listing
    // lags behind its registrations does.
    DWORD dwHiddenUntil = 0;
};

// How the stand-in answers a registration, or one of its outcomes.
struct Answer
{
    enum Kind
    {
        Notify, // the call answers 0; the notification carries the code
        Return, // the call answers the code; nothing is notified
        None,   // the call answers 0; nothing is notified
    };
    Kind kind = Notify;
    DWORD dwCode = 0;
};

// How the stand-in's own windows are answered.
enum class DialogAnswer
{
    User,   // shown, and left to whoever sits in front of them
    Ok,     // pressed OK at once
    Cancel, // pressed Cancel at once
};

struct FailingCall
{
    std::string strEntry; // the decorated name, e.g. "_TVM_Open@8"
    DWORD dwCode = 1;
};

// What a listing call answers at the end of its list unless the scene says
// otherwise: Windows' "no more files", not 1, so that nothing that works with
// the stand-in rests on the answer 1.
constexpr DWORD kDefaultListEnd = 18;

struct Switches
{
    bool bRefuseTvpAcs = false; // TvpAcs.dll refuses to load
    bool bRefuseTvmCtl = false; // TvmCtl.dll refuses to load
    std::vector<FailingCall> failing;
    bool bCallLog = false;
    DialogAnswer dialogs = DialogAnswer::User;
    // How long an answered window stays on screen before its button is
    // pressed, in milliseconds (a demo's screenshot needs a moment).
    DWORD dwDialogDelay = 0;
    Answer registerOk = {Answer::Notify, 2};
    Answer registerCancel = {Answer::Notify, 1};
    // How long the registration call waits before it shows its window, in
    // milliseconds: a slow mAgicTV5.
    DWORD dwWindowDelay = 0;
    // How long a notification waits after its registration call has
    // returned, in milliseconds: a slow mAgicTV5.
    DWORD dwNotifyDelay = 0;
    // The Next calls of a list answer its last record again and leave the
    // position as it was: a list that never ends.
    bool bRepeatNextReservation = false;
    bool bRepeatNextInput = false;
    // A busy mAgicTV5: the next N calls that list reservations answer
    // kBusy, each one counting down and saved; and, when not 0, one such
    // call in N answers kBusy at random, drawn from a generator that starts
    // from the seed in each process (and again whenever the seed changes).
    DWORD dwFailListingNext = 0;
    DWORD dwFailListingOneIn = 0;
    // The same for the calls that list the external inputs, and for the
    // station preset lookup (_TVP_GetExternalPreset@12), which then answers
    // as a busy listing call does.
    DWORD dwFailInputsNext = 0;
    DWORD dwFailInputsOneIn = 0;
    DWORD dwFailPresetNext = 0;
    DWORD dwFailPresetOneIn = 0;
    DWORD dwSeed = 0;
    // What a listing call answers at the end of its list (reservations and
    // inputs alike), and what it answers when busy (0: the same as at the
    // end). mAgicTV5's interface says only that any answer but 0 ends a
    // list: a program must work whatever the two are, and cannot tell them
    // apart when they are the same.
    DWORD dwListEnd = kDefaultListEnd;
    DWORD dwListBusy = 0;
    // Not 0: every call that begins a walk over the reservations first
    // delivers a notification with this code (datum 0) to its connection's
    // callback, and returns once it has been delivered: the late answer of an
    // earlier registration arriving while a program lists.
    DWORD dwStrayNotify = 0;
    // Not 0: every registration call, once returned, first delivers a
    // notification with this code to its callback, before its own answer:
    // the late answer of the registration before it. Its datum is the highest
    // ID of the reservations held before the call (a code 2 names the
    // previous one), or 0 for another code.
    DWORD dwLateNotify = 0;
    // IDs by place: after every registration and deletion, the reservations
    // are numbered 1, 2, ... in the order of their starts, as a mAgicTV5 may.
    bool bIdsByStart = false;
    // How long a new reservation stays out of the listing after its
    // registration stored it, in milliseconds.
    DWORD dwListingDelay = 0;
    // What the user changes in "新規予約" before OK, as mAgicTV5 lets them:
    // the input (the scene's input with that channel identifier; 0 keeps the
    // record's), start and end moved by minutes, the end moved by more, a
    // title of their own (empty keeps the record's), and a month written into
    // both times as it stands, unchecked (0 keeps it), for a reservation with
    // a date the calendar refuses.
    DWORD dwEditInput = 0;
    int nEditShift = 0;
    int nEditEnd = 0;
    std::wstring strEditTitle;
    BYTE bEditMonth = 0;
};

struct State
{
    int nArea = 13;
    int nAreaSecond = 0;
    DWORD dwNextID = 1; // the ID the next new reservation gets
    Switches switches;
    std::vector<Input> inputs;
    std::vector<Reservation> reservations;
};

// Two usable external inputs, area code 13, no reservations.
State DefaultScene();

// The file's text for a state, UTF-8.
std::string FormatState(const State& state);
// Reads a state file's text. On a fault fills strError with the line and what
// is wrong and returns false; every fault is reported, none is skipped.
bool ParseState(const std::string& text, State& state, std::wstring& strError);

// The code a failing-call switch gives the entry point, or false when the
// call is to work.
bool FindFailingCall(const State& state, const char* pszEntry, DWORD& dwCode);

// A reservation by ID, or null.
Reservation* FindReservation(State& state, DWORD dwReserveID);
// Numbers the reservations 1, 2, ... in the order of their starts (equal
// starts keep their order) and sets next-id after them; the answer is the new
// ID of the reservation that was at index nMarked.
DWORD NumberByStart(State& state, size_t nMarked = 0);
// Whether a listing call leaves the reservation out for now.
bool IsHidden(const Reservation& reservation);
// Whether a call is refused as by a busy mAgicTV5: the countdown first (used
// up in the state, changed then set), then one call in dwOneIn at random,
// drawn from a generator that starts from the seed in each process and again
// whenever the seed changes. BusyAnswer is what such a call answers.
bool DrawBusy(DWORD& dwNext, DWORD dwOneIn, DWORD dwSeed, bool& changed);
DWORD BusyAnswer(const State& state);

// Model to record. Texts were checked to fit when the state was read.
void ToRecord(const Channel& channel, tagTVCHANNELINFO& record);
void ToRecord(const Reservation& reservation, tagTVMRESERVEINFO& record);
// Record to model; false when a text is not terminated within its array.
bool FromRecord(const tagTVCHANNELINFO& record, Channel& channel);
bool FromRecord(const tagTVMRESERVEINFO& record, Reservation& reservation);

// Text conversions of the stand-in: UTF-8 for the file, the ANSI code page
// for the records. AnsiFits is false when the text has a character that the
// ANSI code page cannot write, or needs cbCapacity bytes or more with its
// terminator.
std::wstring Utf8ToWide(const std::string& text, bool* pbValid = nullptr);
std::string WideToUtf8(const std::wstring& text);
std::wstring AnsiToWide(const char* psz, size_t cb);
bool AnsiFits(const std::wstring& text, size_t cbCapacity);
// Writes text and terminator into a fixed array; false (and an empty array)
// when it does not fit.
bool WideToAnsi(const std::wstring& text, char* buffer, size_t cbCapacity);

} // namespace standin
