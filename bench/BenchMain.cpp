// yorvane_bench.exe [--startup-runs N] [--decision-runs N] [--part a|b|c|d]:
// the benchmark of scripts/bench. Prints each figure beside its goal (with
// --part, only that part's; (b) then relates its figure to a start-up of
// Yorvane.exe measured alone); exits non-zero only when a measurement could
// not be made.
#include "Benches.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Each registration of (c) is measured this many times.
const int kWaitRuns = 3;

// Callers make the comparison themselves, so a goal of "at most" comes in as <= and one of "under"
// as <.
const char* Verdict(bool bMet)
{
    return bMet ? "met" : "NOT met";
}

// The value after the first argument equal to the name, or null when there is none. The loop stops
// one short of the end, so a name given last, without a value, counts as absent.
const wchar_t* Argument(int argc, wchar_t** argv, const wchar_t* pszName)
{
    for (int i = 1; i + 1 < argc; ++i)
    {
        if (std::wcscmp(argv[i], pszName) == 0)
        {
            return argv[i + 1];
        }
    }
    return nullptr;
}

// The default stands in only for an absent option: a value that does not begin with a number reads
// as 0.
int Number(int argc, wchar_t** argv, const wchar_t* pszName, int nDefault)
{
    const wchar_t* pszValue = Argument(argc, argv, pszName);
    return pszValue != nullptr ? std::wcstol(pszValue, nullptr, 10) : nDefault;
}

// Where Yorvane.exe's time went: each timing mark's median time after the
// start, and the time since the mark before; the box as the benchmark saw it.
void PrintMarks(const char* pszProgram, const std::vector<bench::TimingMark>& marks, double dBox)
{
    if (marks.empty())
    {
        return;
    }
    std::printf("    where %s's time goes (median time after its start, and since the mark before):\n", pszProgram);
    double dPrevious = 0;
    for (const bench::TimingMark& mark : marks)
    {
        std::printf("      %-20s %8.1f ms  %+8.1f ms\n", mark.strName.c_str(), mark.dSeconds * 1e3,
                    (mark.dSeconds - dPrevious) * 1e3);
        dPrevious = mark.dSeconds;
    }
    std::printf("      %-20s %8.1f ms  %+8.1f ms\n", "box on screen", dBox * 1e3, (dBox - dPrevious) * 1e3);
}

// One program's line: its median time and its fastest run.
void PrintRuns(const char* pszProgram, const bench::RunTimes& runs)
{
    std::printf("    %-49s %8.1f ms   (fastest run %.1f ms)\n", pszProgram, runs.dMedian * 1e3, runs.dFastest * 1e3);
}

// The program against its floor, by the medians and by the fastest runs,
// beside the goal both are held to.
void PrintRatiosToFloor(const bench::RunTimes& program, const bench::RunTimes& floor)
{
    const double dRatio = program.dMedian / floor.dMedian;
    const double dFastestRatio = program.dFastest / floor.dFastest;
    std::printf("    ratio to the floor %.3f                    goal: at most 1.10   %s\n", dRatio,
                Verdict(dRatio <= 1.10));
    std::printf("    ratio of the fastest runs to the floor's %.3f  goal: at most 1.10   %s\n", dFastestRatio,
                Verdict(dFastestRatio <= 1.10));
}

// (a): the start-up ratio; Yorvane.exe's median time, for (b).
double PrintStartup(int nRuns)
{
    std::printf("(a) Start-up: time to the first message box, medians of %d runs of each, alternated\n", nRuns);
    std::fflush(stdout);
    const bench::StartupFigures startup = bench::MeasureStartup(nRuns);
    PrintRuns("Yorvane.exe, importing a programme that is over", startup.yorvane);
    PrintRuns("floor: mAgicTV5 opened and closed, the box", startup.floor);
    PrintRuns("minimal program, the same message box", startup.minimal);
    PrintRatiosToFloor(startup.yorvane, startup.floor);
    std::printf("    ratio to the minimal program %.3f\n", startup.yorvane.dMedian / startup.minimal.dMedian);
    PrintMarks("Yorvane.exe", startup.marks, startup.yorvane.dMedian);
    PrintMarks("the floor", startup.floorMarks, startup.floor.dMedian);
    std::printf("\n");
    std::fflush(stdout);
    return startup.yorvane.dMedian;
}

// (d): a colliding import against the floor that walks the list once, and
// against the same floor walking it twice.
void PrintCollision(int nRuns)
{
    std::printf("(d) Scale: time to the collision message, medians of %d runs of each, alternated\n", nRuns);
    std::fflush(stdout);
    const bench::CollisionFigures figures = bench::MeasureCollision(nRuns);
    const std::string yorvane = "Yorvane.exe, a programme colliding at " + std::to_string(figures.nReservations);
    PrintRuns(yorvane.c_str(), figures.yorvane);
    PrintRuns("floor: mAgicTV5 opened, the list walked once", figures.floor);
    PrintRatiosToFloor(figures.yorvane, figures.floor);
    // What a sound import cannot do without: a listing is trusted only when
    // two walks agree. Beside it, the rest of Yorvane.exe's extra time.
    PrintRuns("floor walking the list twice, as it is trusted", figures.floorTwice);
    std::printf("    ratio to the floor walking twice %.3f, of the fastest runs %.3f\n",
                figures.yorvane.dMedian / figures.floorTwice.dMedian,
                figures.yorvane.dFastest / figures.floorTwice.dFastest);
    PrintMarks("Yorvane.exe", figures.marks, figures.yorvane.dMedian);
    PrintMarks("the floor", figures.floorMarks, figures.floor.dMedian);
    std::printf("\n");
    std::fflush(stdout);
}

// (b): the decision path and its growth; its share of the start-up when that
// was measured.
void PrintDecision(int nRuns, double dStartup)
{
    std::printf("(b) Decision path: GetReserveList and FindReserve in-process against the stand-in,\n"
                "    n reservations and n lines in ExSchedule.dat, median of %d runs\n",
                nRuns);
    std::fflush(stdout);
    double dPrevious = 0;
    double dAtThousand = 0;
    double dWorstGrowth = 0;
    // From 100 on, each size is ten times the one before, which is what makes dPrevious the right
    // divisor below. The order of the list therefore matters.
    for (const int n : {0, 100, 1000, 10000})
    {
        const bench::DecisionFigure figure = bench::MeasureDecision(n, nRuns);
        std::printf("    %6d reservations %10.2f ms", n, figure.dSeconds * 1e3);
        // The size 100 follows 0, which is no tenfold step, so growth starts at 1000. With 0.5 ms
        // at 100, 4 ms at 1000 and 44 ms at 10000 the growths are 8.0 and 11.0; the worst, 11.0,
        // is held against the goal of 12.
        if (n >= 1000)
        {
            const double dGrowth = figure.dSeconds / dPrevious;
            dWorstGrowth = dGrowth > dWorstGrowth ? dGrowth : dWorstGrowth;
            std::printf("   %5.1f times the time at %d", dGrowth, n / 10);
        }
        std::printf("\n");
        std::fflush(stdout);
        if (n == 1000)
        {
            dAtThousand = figure.dSeconds;
        }
        dPrevious = figure.dSeconds;
    }
    std::printf("    growth per tenfold at most %.1f times          goal: at most 12      %s\n", dWorstGrowth,
                Verdict(dWorstGrowth <= 12));
    // A start-up of 0 means that part (a) did not run, and the share is then left out rather than
    // divided by zero. Otherwise 4 ms at 1000 reservations against a start-up of 200 ms is 2.0 %.
    if (dStartup > 0)
    {
        const double dShare = dAtThousand / dStartup;
        std::printf("    at 1000: %.1f %% of Yorvane.exe's start-up       goal: at most 5 %%     %s\n", dShare * 100,
                    Verdict(dShare <= 0.05));
    }
    std::printf("\n");
    std::fflush(stdout);
}

// (c): the processor time of a registration's wait. A registration does more
// than wait (mAgicTV5's window, the list, ExSchedule.dat): the same
// registration notified at once is measured too, and the difference between
// the two is the second of waiting and what it cost.
void PrintWait()
{
    std::printf("(c) A registration whose notification comes 1 s after mAgicTV5's call, against the same\n"
                "    registration notified at once (medians of %d runs each)\n",
                kWaitRuns);
    std::fflush(stdout);
    // Runs the registration kWaitRuns times with one delay. Each field gets its own median, so the
    // figures returned together may come from different runs.
    const auto median = [](unsigned delayMs)
    {
        std::vector<bench::WaitFigures> runs;
        for (int i = 0; i < kWaitRuns; ++i)
        {
            runs.push_back(bench::MeasureWait(delayMs));
            // The times of a failed registration would say nothing about the wait, so one failure
            // ends the benchmark through the handler in wmain.
            if (!runs.back().bMade)
            {
                throw std::runtime_error("the registration was not made");
            }
        }
        // Takes a pointer to the field, so that one piece of code serves all three times.
        const auto middle = [&runs](double bench::WaitFigures::*pField)
        {
            std::vector<double> values;
            for (const bench::WaitFigures& run : runs)
            {
                values.push_back(run.*pField);
            }
            std::sort(values.begin(), values.end());
            // The exact middle for an odd count: with three runs, index 1 of the sorted values.
            return values[values.size() / 2];
        };
        bench::WaitFigures figures;
        figures.bMade = true;
        figures.dWall = middle(&bench::WaitFigures::dWall);
        figures.dProcessCpu = middle(&bench::WaitFigures::dProcessCpu);
        figures.dThreadCpu = middle(&bench::WaitFigures::dThreadCpu);
        return figures;
    };
    const bench::WaitFigures late = median(1000);
    const bench::WaitFigures prompt = median(0);
    for (const auto& row : {std::make_pair("notified after 1 s", &late), std::make_pair("notified at once ", &prompt)})
    {
        std::printf("    %s   wall %.3f s; CPU of the process %.1f ms, of the calling thread %.1f ms\n", row.first,
                    row.second->dWall, row.second->dProcessCpu * 1e3, row.second->dThreadCpu * 1e3);
    }
    // Subtracting the prompt registration removes the work both have in common. With walls of
    // 1.250 s and 0.240 s the wait is 1.010 s; with CPU times of 31.2 ms and 15.6 ms it cost 15.6
    // ms, a share of 1.5 %.
    const double dWaited = late.dWall - prompt.dWall;
    // The coarse CPU times can come out higher for the prompt run than for the late one; the cost
    // is then taken as 0, not as a negative time.
    const double dWaitCpu = std::max(0.0, late.dProcessCpu - prompt.dProcessCpu);
    // The delays differ by a second, so a difference of half a second or less means the wait was
    // not measured. This also keeps the divisor below well above zero.
    if (dWaited <= 0.5)
    {
        throw std::runtime_error("the registration did not wait for its late notification");
    }
    const double dShare = dWaitCpu / dWaited;
    std::printf("    the wait: %.3f s, CPU %.1f ms (%.1f %%; CPU times are counted in steps of the system's tick)\n",
                dWaited, dWaitCpu * 1e3, dShare * 100);
    std::printf("    CPU while waiting                               goal: under 5 %%      %s\n",
                Verdict(dShare < 0.05));
    std::fflush(stdout);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const int nStartupRuns = Number(argc, argv, L"--startup-runs", 11);
    const int nDecisionRuns = Number(argc, argv, L"--decision-runs", 7);
    const wchar_t* pszPart = Argument(argc, argv, L"--part");
    const auto wanted = [pszPart](const wchar_t* pszName)
    { return pszPart == nullptr || std::wcscmp(pszPart, pszName) == 0; };
    try
    {
        const double dStartup = wanted(L"a") ? PrintStartup(nStartupRuns) : 0;
        if (wanted(L"b"))
        {
            PrintDecision(nDecisionRuns, dStartup);
        }
        if (wanted(L"c"))
        {
            PrintWait();
        }
        if (wanted(L"d"))
        {
            PrintCollision(nStartupRuns);
        }
    }
    catch (const std::exception& e)
    {
        std::printf("\nbenchmark failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
