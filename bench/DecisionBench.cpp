// The decision path of an import: the reservation list and the verdict on one
// programme, as Yorvane.exe makes them, timed in this process.
#include "BenchScene.h"
#include "Benches.h"

#include "magictv/mAgicTV.h"

#include <stdexcept>

namespace bench
{

DecisionFigure MeasureDecision(int nReservations, int nRuns)
{
    BenchScene scene;
    const Minute first = NextNewYear();
    scene.WriteState(StateText(first, nReservations));
    scene.WriteSchedule(ScheduleLines(first, nReservations));
    scene.LetStateSettle();

    CmAgicTV tv;
    if (!tv.Open(nullptr, 0))
    {
        throw std::runtime_error("the stand-in does not open");
    }
    // A free programme of an unknown station, an hour after the last
    // reservation: both walks over the list go to its end.
    const Minute start = AddMinutes(first, 30LL * nReservations + 60);
    const Minute end = AddMinutes(start, 30);
    PROGRAMINFO programme;
    programme.m_strStation = L"ベンチ局";
    programme.m_tStart = CTime(start.nYear, start.nMonth, start.nDay, start.nHour, start.nMinute, 0);
    programme.m_tEnd = CTime(end.nYear, end.nMonth, end.nDay, end.nHour, end.nMinute, 0);

    std::vector<double> seconds;
    for (int nRun = -1; nRun < nRuns; ++nRun) // run -1 warms up
    {
        PROGRAMINFO candidate;
        candidate = programme;
        const double dStart = Seconds();
        const int nListed = tv.GetReserveList()->GetCount();
        const unsigned int nVerdict = tv.FindReserve(&candidate);
        const double dEnd = Seconds();
        if (nListed != nReservations || nVerdict != CmAgicTV::kReserveFree)
        {
            throw std::runtime_error("the decision path did not list every reservation or found no free programme");
        }
        if (nRun >= 0)
        {
            seconds.push_back(dEnd - dStart);
        }
    }
    return {nReservations, Median(seconds), nRuns};
}

} // namespace bench
