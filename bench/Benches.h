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

// Time from the start of a program to its first message box, in seconds: the
// medians of Yorvane.exe importing a programme that is over, of
// minimal_messagebox.exe (the message box alone) and of floor_import.exe (the
// least an import must do before it: mAgicTV5's two libraries loaded, both
// connections opened and closed), started alternately.
struct StartupFigures
{
    double dYorvane = 0;
    double dMinimal = 0;
    double dFloor = 0;
    // The fastest run of each: a busy machine spreads the runs widely.
    double dYorvaneFastest = 0;
    double dMinimalFastest = 0;
    double dFloorFastest = 0;
    int nRuns = 0;
    std::vector<TimingMark> marks; // Yorvane.exe's, in their order
    std::vector<TimingMark> floorMarks;
};
StartupFigures MeasureStartup(int nRuns);

// Time from the start of a program to its first message box, in seconds:
// Yorvane.exe importing a programme that collides with the last of 1,000
// reservations (as many lines in ExSchedule.dat) against floor_collision.exe
// (mAgicTV5's two libraries loaded, both connections opened, the list walked
// once), started alternately; medians and fastest runs.
struct CollisionFigures
{
    int nReservations = 0;
    double dYorvane = 0;
    double dFloor = 0;
    double dYorvaneFastest = 0;
    double dFloorFastest = 0;
    // The floor that walks the list twice, as a listing is trusted.
    double dFloorTwice = 0;
    double dFloorTwiceFastest = 0;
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
