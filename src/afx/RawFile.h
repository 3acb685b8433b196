// A file opened for reading bytes, one twin per platform. Only a file on disk
// opens: a path may come from another process, and a pipe, a console or a
// device is refused at once. On Windows the sharing is the caller's: without
// sharing (the default) a file that another program holds open cannot be
// read; with full sharing it can, and others may write, rename or replace it
// meanwhile. A program that holds the file without sharing it (a virus
// scanner looking at a fresh download) may be waited for.
#pragma once

#include "afx/Types.h"

#include <cstddef>

namespace afx
{

class RawFile
{
public:
    RawFile() = default;
    ~RawFile() { Close(); }
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    enum class Sharing
    {
        None, // nobody else may have the file open
        All,  // others may read, write and delete (or replace) it
    };

    // While another program holds the file in a way that refuses this open (a
    // sharing violation), tries again for up to busyWaitMs milliseconds in all.
    bool OpenForReading(const wchar_t* path, Sharing sharing = Sharing::None, unsigned long busyWaitMs = 0);
    // Bytes read, 0 at the end of the file, -1 on a read error.
    long Read(void* buffer, size_t count);
    void Close();
    bool IsOpen() const { return m_handle != nullptr; }
    // The system's error code of the last failure.
    unsigned long LastError() const { return m_lastError; }
    // Whether the last open failed because there is no file of that name (on
    // Windows, in a folder that is there).
    bool NotFound() const;

private:
    void* m_handle = nullptr;
    unsigned long m_lastError = 0;
};

} // namespace afx
