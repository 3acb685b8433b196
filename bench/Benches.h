// The benchmark's four parts. Each prints nothing; BenchMain prints their
// figures beside the goals.
#pragma once

#include <string>
#include <vector>

namespace bench
{

// A timing mark of Yorvane.exe's benchmark build: its median time after the
// program's start, in seconds.
struct TimingMark
{
    std::string strName;
    double dSeconds;
};

// A program's runs, in seconds: their median, and the fastest of them (a busy
// machine spreads the runs widely).
struct RunTimes
{
    double dMedian = 0;
    double dFastest = 0;
};

// Time from the start of a program to its first message box: Yorvane.exe
// importing a programme that is over, minimal_messagebox.exe (the message box
// alone) and floor_import.exe (the least an import must do before it:
// mAgicTV5's two libraries loaded, both connections opened and closed),
// started alternately.
struct StartupFigures
{
    RunTimes yorvane;
    RunTimes minimal;
    RunTimes floor;
    int nRuns = 0;
    std::vector<TimingMark> marks; // Yorvane.exe's, in their order
    std::vector<TimingMark> floorMarks;
};
StartupFigures MeasureStartup(int nRuns);

// Time from the start of a program to its first message box: Yorvane.exe
// importing a programme that collides with the last of 1,000 reservations (as
// many lines in ExSchedule.dat) against floor_collision.exe (mAgicTV5's two
// libraries loaded, both connections opened, the list walked once) and the
// same floor walking the list twice, as a listing is trusted, started
// alternately.
struct CollisionFigures
{
    int nReservations = 0;
    RunTimes yorvane;
    RunTimes floor;
    RunTimes floorTwice;
    int nRuns = 0;
    std::vector<TimingMark> marks; // Yorvane.exe's, in their order
    std::vector<TimingMark> floorMarks;
};
CollisionFigures MeasureCollision(int nRuns);

// GetReserveList and FindReserve, in-process against the stand-in, with n
// reservations and n lines in ExSchedule.dat: the median of repeated runs, in
// seconds.
struct DecisionFigure
{
    int nReservations = 0;
    double dSeconds = 0;
    int nRuns = 0;
};
DecisionFigure MeasureDecision(int nReservations, int nRuns);

// A registration whose notification comes a second after mAgicTV5's call:
// the wall time of the call, and the CPU time of the process and of the
// calling thread meanwhile, in seconds.
struct WaitFigures
{
    bool bMade = false;
    double dWall = 0;
    double dProcessCpu = 0;
    double dThreadCpu = 0;
};
WaitFigures MeasureWait(unsigned notifyDelayMs);

} // namespace bench
