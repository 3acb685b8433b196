// TvmCtl.dll's two entry points that show a window: a registration confirmed
// in "新規予約", answered by a notification, and a change made in "予約変更".
// The state lock is not held while a window is up, so the caller's thread may
// go on dispatching messages (and calling the stand-in) inside the call.
#pragma once

#include "Call.h"
#include "magictv/VendorApi.h"

namespace standin
{

// _TVM_SetReservation@12: with a flag other than 0, shows the record in
// "新規予約" first; then answers as the scene's register-ok or register-cancel
// switch says. A reservation confirmed is stored under the next ID, and a
// notification reaches the connection's callback from a thread of its own
// after this call has returned.
DWORD RegisterInWindow(HandleTable& connections, DWORD hTvm, DWORD dwFlag, const tagTVMRESERVEINFO* pInfo);

// _TVM_OpenModifyReservationDialog@12: shows the record in "予約変更" for the
// stored reservation dwReserveID; on OK stores the changed record under that
// ID and writes it back into *pInfo.
DWORD ChangeInWindow(HandleTable& connections, DWORD hTvm, DWORD dwReserveID, tagTVMRESERVEINFO* pInfo);

} // namespace standin
