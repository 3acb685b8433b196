// A registration that waits for mAgicTV5's notification: what the wait costs
// the processor. The stand-in confirms its window itself and notifies after
// the delay given.
#include "BenchScene.h"
#include "Benches.h"

#include "magictv/mAgicTV.h"

#include <stdexcept>

namespace bench
{

namespace
{

// Kernel and user time together. FILETIME counts 100 ns units, ten million to the second, so
// 156250 of them are about 15.6 ms.
double CpuSeconds(const FILETIME& kernel, const FILETIME& user)
{
    const auto ticks = [](const FILETIME& ft)
    { return static_cast<ULONGLONG>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime; };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;
}

// Covers all threads of the process, so work done on another thread during the wait shows here but
// not in ThreadCpu.
double ProcessCpu()
{
    FILETIME created, exited, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    return CpuSeconds(kernel, user);
}

double ThreadCpu()
{
    FILETIME created, exited, kernel, user;
    ::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user);
    return CpuSeconds(kernel, user);
}

} // namespace

// A registration that fails is reported through bMade, not thrown; the caller has to check it
// before using the times.
WaitFigures MeasureWait(unsigned notifyDelayMs)
{
    // Declared before tv and so destroyed after it: the scene's folder and settings outlast the
    // connection.
    BenchScene scene;
    const Minute first = NextNewYear();
    scene.WriteState(StateText(first, 0, "dialogs = ok\nnotify-delay = " + std::to_string(notifyDelayMs) + "\n"));
    scene.WriteSchedule("");
    scene.LetStateSettle();

    CmAgicTV tv;
    if (!tv.Open(nullptr, 0))
    {
        throw std::runtime_error("the stand-in does not open");
    }
    PROGRAMINFO programme;
    programme.m_strStation = L"ベンチ局";
    programme.m_tStart = CTime(first.nYear, first.nMonth, first.nDay, 21, 0, 0);
    programme.m_tEnd = CTime(first.nYear, first.nMonth, first.nDay, 22, 0, 0);

    WaitFigures figures;
    const double dProcess = ProcessCpu();
    const double dThread = ThreadCpu();
    // The wall clock is read last before the call and first after it, which keeps the CPU readings
    // out of the wall time.
    const double dStart = Seconds();
    figures.bMade = tv.SetReserveDlg(&programme);
    figures.dWall = Seconds() - dStart;
    figures.dProcessCpu = ProcessCpu() - dProcess;
    figures.dThreadCpu = ThreadCpu() - dThread;
    return figures;
}

} // namespace bench
