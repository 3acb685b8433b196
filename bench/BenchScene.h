// What the benchmark's three parts share: a folder of their own under the
// temporary folder (the stand-in's state, the family's data folder, files to
// import), the stand-in and the family's data folder pointed there for this
// process and the programs it starts, and the scene's text.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace bench
{

class BenchScene
{
public:
    BenchScene();
    ~BenchScene();
    BenchScene(const BenchScene&) = delete;
    BenchScene& operator=(const BenchScene&) = delete;

    const std::wstring& Folder() const { return m_folder; }
    // Writes a file into the scene's folder (bytes as given); its full path.
    std::wstring WriteFile(const std::wstring& name, const std::string& bytes) const;
    // The stand-in's state file and ExSchedule.dat.
    void WriteState(const std::string& utf8) const;
    void WriteSchedule(const std::string& utf8Lines) const;
    // Waits until the state file's last write is old enough for the stand-in
    // to trust its time: the stand-in compares a younger file's bytes at
    // every call, which is not the steady state measured here.
    void LetStateSettle() const;

private:
    std::wstring m_folder; // with a trailing backslash
    std::wstring m_savedDatas;
    bool m_bHadDatas = false;
};

// A local time, minute-exact, as the stand-in's scene writes it.
struct Minute
{
    int nYear, nMonth, nDay, nHour, nMinute;
};
// The local time so many minutes after a given one.
Minute AddMinutes(const Minute& from, long long nMinutes);
// Midnight of the first of January of next year: a day no reservation of the
// scene is over by.
Minute NextNewYear();

// The scene's text: two inputs (channel identifiers 3 and 4), then
// reservations on the first one, each 25 minutes long, starting 30 minutes
// apart from the given start; IDs from 1.
std::string StateText(const Minute& first, int nReservations, const std::string& switches = std::string());
// ExSchedule.dat's lines for those reservations, station "局<ID>".
std::string ScheduleLines(const Minute& first, int nReservations);

// The middle value (the mean of the two middle ones for an even count), and
// the smallest.
double Median(std::vector<double> values);
double Fastest(const std::vector<double>& values);
// Seconds since an arbitrary start, from the performance counter.
double Seconds();

} // namespace bench
