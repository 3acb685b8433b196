// CmAgicTV: the program's single gateway to mAgicTV5, through its libraries
// TvpAcs.dll (external inputs, station presets) and TvmCtl.dll
// (reservations), loaded at run time. Every entry point is fetched by name
// just before its call; nothing is cached.
#pragma once

#include "afx/Export.h"
#include "afx/Handles.h"
#include "afx/Object.h"
#include "afx/String.h"
#include "afx/Types.h"
#include "magictv/Records.h"

#include <functional>
#include <unordered_set>
#include <vector>

namespace magictv
{
class ScheduleIndex;
} // namespace magictv

class YORVANE_FAMILY_API CmAgicTV
{
public:
    CmAgicTV();
    ~CmAgicTV();
    CmAgicTV(const CmAgicTV&) = delete;
    CmAgicTV& operator=(const CmAgicTV&) = delete;

    // Loads both libraries and opens a connection on each. Notifications of
    // TvmCtl.dll are posted as uMsg to hWnd when both are given and uMsg lies
    // in the application range (0x8000 or above); while a registration waits
    // for its answer they are also kept for it. On failure the object is left
    // half-open (not open, libraries possibly loaded) until Close.
    bool Open(HWND hWnd, UINT uMsg);
    // Closes what is open and frees what is loaded; does nothing on a closed
    // object.
    void Close();
    // Usable external inputs; 0 when not open.
    int GetNumOfExternalInput();

    // External inputs and presets.
    // The area code (40 when not open, 13 when mAgicTV5 cannot tell); the
    // second value goes to pnSecond when that is given and the call succeeds.
    int GetAreaCode(int* pnSecond);
    // Entries of the station preset table; -1 when not open.
    int GetNumOfExternalPreset();

    // The reservation list: every reservation of mAgicTV5 as a PROGRAMINFO,
    // with the station and kind of the schedule file, a weekly one dated at
    // its next occurrence, sorted by start, then end. A reservation whose
    // start or end the calendar refuses has no time to match against and is
    // left out. Never null; an empty list when not open. The list and its
    // records belong to this object until the next call or Close: cast each
    // element back to PROGRAMINFO*.
    CObList* GetReserveList();
    // Whether the last GetReserveList can be trusted to hold every
    // reservation mAgicTV5 holds. mAgicTV5 ends its list with any answer but
    // 0, and a busy mAgicTV5 may answer the same way in the middle of it: a
    // list is trusted only when two walks in a row listed the same
    // reservations, and none that an earlier walk of it listed is missing. One that
    // is not (mAgicTV5 busy at every try, its list never ending, not open)
    // must not decide that a programme is free.
    bool ReserveListIsWhole() const { return m_bListWhole; }

    // Verdicts of FindReserve.
    enum : unsigned int
    {
        kReserveNotOpen = 0xFFFFFFFF, // the record is unchanged
        kReserveOver = 0,             // it ends now or earlier; unchanged
        kReserveFree = 1,             // m_dwChannel set to its station's input
        kReservedOnce = 2,            // an identical one-off reservation, copied in
        kReservedWeekly = 3,          // an identical weekly reservation, copied in
        kReserveCollides = 4,         // the colliding reservation, copied in
        kReserveNoInput = 5,          // mAgicTV5's inputs could not be read: nothing checked; unchanged
    };
    // Classes a programme against the list of the last GetReserveList. A
    // reservation is identical when station, start and end are equal; the
    // last identical one in the list wins. A weekly reservation is compared
    // at every occurrence up to its last date, not only at its next one; what
    // is copied in is the reservation as listed.
    unsigned int FindReserve(PROGRAMINFO* pProgram);
    // True when no listed reservation on the programme's input overlaps it
    // (a weekly one at any of its occurrences).
    // Sets the programme's m_dwChannel to the input a registration of the
    // programme would use; the first colliding reservation is copied into
    // pCollision when that is given. False, m_dwChannel unchanged, when no
    // trusted list of mAgicTV5's inputs could be read (InputsUnread): there
    // is no input to check or book.
    //
    // The station's input is looked up once per reservation list: until the
    // next GetReserveList, the registration of the programme books the input
    // checked here.
    bool CheckReserve(PROGRAMINFO* pProgram, PROGRAMINFO* pCollision);
    // Same station and overlapping times; needs no connection.
    bool FindReserveTime(PROGRAMINFO* pFirst, PROGRAMINFO* pSecond);
    // True when the last lookup of a station's input found no trusted list of
    // mAgicTV5's inputs, or an empty one.
    bool InputsUnread() const { return m_bInputsUnread; }

    // Writing reservations. Every change mAgicTV5 accepts is followed by the
    // schedule file: the entry written, or the file swept after a deletion.
    //
    // Registers the programme without the user: a worker thread presses OK
    // in the new-reservation window that mAgicTV5 shows for this call, and in
    // no other. False when it collides with a listed reservation on its input,
    // the thread cannot start, or the registration is not confirmed.
    bool SetReserve(PROGRAMINFO* pProgram);
    // Registers the programme through mAgicTV5's new-reservation window, which
    // the user confirms, and may change there. On success the programme
    // holds the reservation as mAgicTV5 stored it (ID, input, times, title).
    //
    // A registration needs mAgicTV5's whole list before its call (the one
    // GetReserveList just read, when nothing was changed since): the
    // reservations it held then are not this registration's. It is confirmed
    // by mAgicTV5's code 2 within 10 seconds of its call
    // (YORVANE_REGISTRATION_WAIT_MS shortens that, for tests) naming a new ID,
    // or an ID held before that mAgicTV5 gave the programme asked on
    // renumbering (it overlaps the programme, on its input or under its
    // title); the listing may show it up to about two seconds late. Without
    // such an answer, or after any other answer (maybe an earlier
    // registration's, late), by a reservation for the programme that
    // appeared in the list meanwhile. The calling thread's messages are
    // dispatched while it waits; a registration asked for while another one
    // waits, by any CmAgicTV, is refused. LastRegistration tells how it ended.
    bool SetReserveDlg(PROGRAMINFO* pProgram);
    // How the last SetReserve or SetReserveDlg ended.
    enum class Registration : int
    {
        Made,        // mAgicTV5 holds it, recorded as stored
        NotMade,     // refused, cancelled, or answered as not made
        NotListed,   // mAgicTV5's list could not be read first: nothing was asked
        Unconfirmed, // asked, and new reservations appeared, but none is the programme's, or the
                     // list could not be read afterwards: mAgicTV5 did not answer
        MadeAsAsked, // mAgicTV5 confirmed it under a new ID, but its list does not show it:
                     // recorded as asked
        NoInput,     // mAgicTV5's inputs could not be read: nothing was asked
    };
    Registration LastRegistration() const { return m_registration; }
    // Changes the reservation the programme was found as to the programme
    // without asking; the reservation keeps its own input. A programme with
    // an ID (as listed) names its reservation by that ID, which must still
    // be on the listed input and start (a weekly one: weekdays and time):
    // mAgicTV5 renumbers its reservations, and an ID read a while ago may
    // name another one by now. A programme with ID 0 is looked up by its
    // station's input and its start. False, and nothing sent, when mAgicTV5
    // holds no such reservation.
    bool UpdateResere(PROGRAMINFO* pProgram);
    // Changes it through mAgicTV5's change dialog; on success the programme
    // holds the reservation as the user left it. Found as UpdateResere finds
    // it; false, and nothing sent, when mAgicTV5 holds no such reservation.
    bool UpdateReserveDlg(PROGRAMINFO* pProgram);
    // True when the last UpdateResere or UpdateReserveDlg failed because the
    // user did not confirm mAgicTV5's change dialog, rather than because the
    // change could not be made.
    bool ChangeCancelled() const { return m_bChangeCancelled; }
    // True when the schedule file was due to be written by the last call that
    // writes it (a registration, a change, a deletion) and was left as it is,
    // byte for byte, because it could not be read: not a schedule file this
    // program can read, or held by another writer beyond the wait. The
    // reservation itself is made all the same.
    bool ScheduleLeftAlone() const { return m_scheduleWrite == ScheduleWrite::LeftAlone; }
    // True when that call read the file but its new content could not take
    // the file's place (another program holds it without delete sharing, the
    // disk is full): the file keeps its old content, without the new entry.
    bool ScheduleNotReplaced() const { return m_scheduleWrite == ScheduleWrite::NotReplaced; }
    // Whether the station's input that the last lookup of a station (a
    // collision check, a registration, an update) took came from a true
    // answer of mAgicTV5's preset table: the station's preset, or the first
    // input for a station the table does not hold. False when the lookup
    // failed (mAgicTV5 busy, say) and the first input stood in: such an input
    // must not be recorded as the station's.
    bool StationInputKnown() const { return m_bStationInputKnown; }
    // Stops a reservation that has started; deletes a weekly one, or one that
    // has not started.
    bool DeleteReserve(PROGRAMINFO* pProgram);
    // Why the last Open failed: a library that no folder of
    // afx::LibrarySearchFolders holds, or both loaded and mAgicTV5 refusing
    // a connection (or lacking the entry point that opens one).
    enum class OpenFailure : int
    {
        None,
        TvpAcsMissing,
        TvmCtlMissing,
        Refused,
    };
    OpenFailure LastOpenFailure() const { return m_openFailure; }
    // Every reservation of the last GetReserveList that the programme
    // collides with on the input a registration of it would use, as
    // CheckReserve judges it (a weekly one at any of its occurrences), in
    // the list's order; each dated at its first occurrence that meets the
    // programme. Empty when none does, or when not open. Sets the
    // programme's m_dwChannel as CheckReserve does.
    std::vector<PROGRAMINFO> GetCollisionList(PROGRAMINFO* pProgram);

private:
    // Tests reach the private operations through this one struct.
    friend struct CmAgicTVTestAccess;

    // The family's kind number of a reservation whose PROGRAMINFO has
    // m_bKindHigh; any kind of this value or more counts as that kind.
    static constexpr DWORD kKindHigh = 20000;
    // How long a listing that does not show a new reservation yet is looked
    // at again (mAgicTV5 may list one a moment after its answer), and the
    // pause between two looks.
    static constexpr ULONGLONG kReadBackMs = 2000;
    static constexpr DWORD kReadBackPauseMs = 250;

    // External inputs and presets.
    bool _GetFirstExternalInput(DWORD* pdwPosition, tagTVCHANNELINFO* pInfo);
    bool _GetNextExternalInput(DWORD* pdwPosition, tagTVCHANNELINFO* pInfo);
    // Answers of _FindPresetToChannelInfo (and of _GetExternalPreset).
    enum : int
    {
        kPresetFound = 0,   // in the table, and an input carries its channel: that input written
        kPresetUnknown = 1, // not in the table: the first input written
        kPresetNotOpen = 2,
        kPresetNoInput = 3, // the lookup failed, or no input carries the channel: the first input written
        kPresetNoList = 4,  // no trusted list of the inputs, or an empty one: nothing written
    };
    // mAgicTV5's external inputs, read as its reservations are: true when two
    // walks in a row agreed (RecordWalk.h), inputs then holding them.
    bool _ReadInputs(std::vector<tagTVCHANNELINFO>& inputs);
    int _FindPresetToChannelInfo(const wchar_t* pszStation, tagTVCHANNELINFO* pInfo);
    // The preset entry at dwIndex: strStation becomes its station (when that
    // converts into 127 wide characters) and the result is the lookup's.
    int _GetExternalPreset(DWORD dwIndex, CString& strStation, tagTVCHANNELINFO* pInfo);
    // The input's name; empty when it needs 128 wide characters or more.
    CString _GetChannelName(tagTVCHANNELINFO* pInfo);
    // The input that a programme of the station is recorded from: its
    // preset's input, or else (not in the table, a preset that no input
    // carries, a failed lookup) the first input, as for an unregistered
    // station; always one that a trusted list of the inputs holds. The
    // collision check and every registration and update take the input from
    // here, and the answer is kept until the next GetReserveList, so that
    // what is checked is what is booked. False, the record unchanged, when
    // not open or no trusted list of the inputs holds any.
    bool _GetStationInput(const wchar_t* pszStation, tagTVCHANNELINFO* pInfo);

    // Conversions between the two views of a reservation.
    void _ClerTvmReserveInfo(tagTVMRESERVEINFO* pInfo);
    // False when the station's input is not known (_GetStationInput): the
    // record then has no input to be booked on.
    bool _SetReserveInfo(RESERVEINFO* pInfo, PROGRAMINFO* pProgram);
    void _SetProgramInfo(PROGRAMINFO* pProgram, RESERVEINFO* pInfo);

    // The family's external schedule file, ExSchedule.dat.
    enum class ScheduleWrite : int
    {
        Written, // written, or nothing was due
        LeftAlone,
        NotReplaced,
    };
    CString _GetExScheduleName();
    CString _GetContinueDate(tagTVMRESERVEINFO* pInfo);
    CString _ExScheduleData(RESERVEINFO* pInfo);
    // Reads the file and looks the record up: its station and kind, empty and
    // 0 when no line is its. False when the file cannot be read or its header
    // is wrong.
    bool _GetExSchedule(RESERVEINFO* pInfo);
    // The same lookup in a file read before: the first line for the record's
    // input and date key.
    void _LookUpExSchedule(const magictv::ScheduleIndex& index, RESERVEINFO* pInfo);
    // Writes the record's entry, replacing its old one: the swept file and
    // the entry go to disk in one replace. Each read-sweep-replace holds the
    // session's writer lock of the file, whichever process makes it.
    bool _SetExSchedule(RESERVEINFO* pInfo);
    // Sweeps the file: the lines of listed reservations under their current
    // IDs, in mAgicTV5's order, then those of reservations the listing lacks
    // that may still exist; pLeaveOut's line goes (ExSchedule.cpp says which
    // go). True when the file was rewritten.
    bool _DeleteExSchedule(RESERVEINFO* pLeaveOut);
    // What a sweep of the file at strPath keeps.
    enum class SweepOutcome : int;
    SweepOutcome _SweepExSchedule(const CString& strPath, RESERVEINFO* pLeaveOut, std::vector<CString>& kept);
    // The one read-sweep-replace of the file, under the writers' lock: the
    // sweep leaves pLeaveOut's line out, compose turns what it kept into the
    // new content (false: nothing is written), and the file is replaced
    // whole. m_scheduleWrite records how the file fared; true when it was
    // replaced.
    bool _RewriteExSchedule(RESERVEINFO* pLeaveOut,
                            const std::function<bool(SweepOutcome, std::vector<CString>&)>& compose);

    // One reservation after another, as the family's tools walk them: the
    // call's answer is whether one was read into the record (its station and
    // kind from the schedule file). False at the end of the list, which
    // mAgicTV5 gives with any answer but 0, as it does when busy.
    bool _GetFirstReservation(DWORD* pdwPosition, RESERVEINFO* pInfo);
    bool _GetNextReservation(DWORD* pdwPosition, RESERVEINFO* pInfo);

    // A reservation as a walk lists it, by ID, input, start and end: what
    // tells two walks apart, and a new reservation from those held before a
    // registration, whatever mAgicTV5 numbered it.
    struct ListedReservation
    {
        DWORD dwReserveID;
        DWORD dwChannel;
        SYSTEMTIME stStart;
        SYSTEMTIME stEnd;

        explicit ListedReservation(const tagTVMRESERVEINFO& record);
        bool operator==(const ListedReservation& other) const;
    };

    // How a walk over mAgicTV5's reservations ended.
    enum class WalkEnd : int
    {
        Listed,    // the list went by to its end (none, when the first call ended it); for
                   // _ForEachReservation: twice in a row, the same reservations both times
        Stopped,   // the visitor stopped it
        NotListed, // not open, or TvmCtl.dll lacks the entry point: nothing listed
        Cut,       // what went by is not the whole list: the walk's bound ended it,
                   // the object closed meanwhile, or there is no Next call
        Unsettled, // no two walks in a row listed the same reservations (mAgicTV5 busy, or
                   // its list changing) within the bound
    };
    // The one walk over mAgicTV5's reservations, for the list, the read-backs
    // and the sweep: "_TVM_GetFirstReservation@12", then
    // "_TVM_GetNextReservation@12", bounded as RecordWalk says; any answer
    // but 0 ends it. A busy mAgicTV5 may end it early with an answer that
    // cannot be told from the end of the list, so a list is trusted only when
    // two walks in a row list the same reservations (IDs, inputs, starts and
    // ends) and lack none that an earlier walk of theirs listed: a walk lists
    // only what exists, so one that lacks a reservation another listed was
    // cut. A sweep, which would drop the lines of what a listing lacks, asks
    // more: its listing lacks none that any walk listed since the last
    // GetReserveList (bSinceList). Until then it is walked again a moment
    // apart, a few times (about a second in all), after restart (when given)
    // has dropped what the visitor gathered. Each reservation is read into
    // the vendor record of one working RESERVEINFO (its station and kind left
    // as the visitor set them) and handed to visit, which answers false to
    // stop the walk: a stopped walk needs no second one.
    WalkEnd _ForEachReservation(const std::function<bool(RESERVEINFO*)>& visit,
                                const std::function<void()>& restart = nullptr, bool bSinceList = false);

    // The reservation list: a weekly reservation dated at its next
    // occurrence, the list sorted, the list emptied.
    bool _GetReservationDate(RESERVEINFO* pInfo);
    void _SortReserve();
    void _ClearReserve();

    // A direct lookup in mAgicTV5 by reservation ID. The receiver is
    // unchanged on false.
    bool _FindReservation(DWORD dwReserveID, RESERVEINFO* pInfo);
    // A direct lookup in mAgicTV5 by input (channel number) and start: the
    // receiver is the key. A reservation matches on the key's input at the
    // key's hour and minute, on the key's date, or (a weekly key) on one of
    // its weekdays that is the key's; it is dated at its next occurrence and
    // takes the key's station. The receiver is unchanged on false. A key
    // whose start the calendar refuses raises CAtlException.
    bool _FindReservation(RESERVEINFO* pInfo);
    // Takes a reservation found in mAgicTV5 into the receiver: its kind from
    // the schedule file, and its station too unless the receiver has one.
    void _TakeFound(RESERVEINFO* pFound, RESERVEINFO* pInfo);
    // The reservation a registration made, when mAgicTV5 did not name it in
    // time: one not among those held before (by ID, input, start and end)
    // that overlaps the programme asked for and is on its input, or carries
    // its title (not empty).
    enum class NewReservation : int
    {
        Found,     // in the receiver
        NoneNew,   // mAgicTV5 lists nothing that was not there before
        NotItsOwn, // something new, but not the programme's; or the list could not be read
    };
    NewReservation _FindNewReservation(const std::vector<ListedReservation>& before, const RESERVEINFO& asked,
                                       RESERVEINFO* pInfo);
    // Whether a reservation can be the one a registration asked for: it
    // overlaps the programme asked, on the input asked or under the
    // programme's own title (not empty; the user may choose another input
    // in mAgicTV5's window).
    bool _FitsAsked(const RESERVEINFO& asked, RESERVEINFO* pCandidate);
    // The reservation a code 2 names by its datum, as the listing shows it,
    // into the receiver when listed.
    enum class ReadBack : int
    {
        Fits,      // the programme asked
        NotItsOwn, // not the programme asked (on another input under another title, or at another time)
        NotListed, // the listing lacks it, looked at again for about two seconds
    };
    ReadBack _ReadBackNotified(DWORD dwReserveID, const RESERVEINFO& asked, RESERVEINFO* pInfo);

    // Writing reservations.
    bool _SetReservation(RESERVEINFO* pInfo, bool bFlag);
    bool _UpdateContinueReservation(RESERVEINFO* pInfo);
    bool _UpdateContinueReservationDlg(RESERVEINFO* pInfo);
    bool _UpdateRecoding(RESERVEINFO* pInfo);
    bool _StopRecoding(unsigned long ulReserveID);
    bool _DeleteReservation(unsigned long ulReserveID);
    // A fresh working record carrying the programme.
    bool _MakeWorkingRecord(RESERVEINFO* pInfo, PROGRAMINFO* pProgram);
    // The working record of an update: the reservation the programme was
    // found as (UpdateResere says how), with the programme's fields over it
    // but its own input. False when mAgicTV5 holds no such reservation.
    bool _PrepareUpdate(RESERVEINFO* pInfo, PROGRAMINFO* pProgram);
    // Writes the entry when mAgicTV5 answered 0.
    bool _RecordAccepted(DWORD dwResult, RESERVEINFO* pInfo);
    // The worker thread of SetReserve.
    static UINT __cdecl NewReserveConfirmProc(LPVOID pParam);

    afx::LibraryModule m_hTvpAcs;
    afx::LibraryModule m_hTvmCtl;
    DWORD m_hTvp;
    DWORD m_hTvm;
    CObList* m_pReserveList;
    bool m_bOpen;
    bool m_bChangeCancelled;
    // After the members the family's tools know, so that theirs keep their
    // places.
    bool m_bListWhole;
    bool m_bStationInputKnown = false;
    // The reservations that walks have listed since the last GetReserveList,
    // but for those this object deleted: a later listing that lacks one of
    // them was cut short, or mAgicTV5 lost it meanwhile; either way it is no
    // listing to drop schedule lines by.
    std::unordered_set<DWORD> m_seenReservations;
    ScheduleWrite m_scheduleWrite = ScheduleWrite::Written;
    Registration m_registration;
    OpenFailure m_openFailure = OpenFailure::None;
    bool m_bInputsUnread = false;
    // The last trusted GetReserveList, while nothing this object did may have
    // changed mAgicTV5's list since: a registration takes it as the
    // reservations held before its call.
    std::vector<ListedReservation> m_listedBefore;
    bool m_bListedBeforeFresh = false;
    // The last lookup of a station's input (_GetStationInput), kept until
    // the next GetReserveList.
    bool m_bStationLookedUp = false;
    bool m_bLookedUpKnown = false;
    CString m_strLookedUpStation;
    tagTVCHANNELINFO m_lookedUpInput = {};
};
