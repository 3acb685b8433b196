// A file opened for reading bytes, one twin per platform. Windows opens it
// without sharing, so a file that another program holds open cannot be read.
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

    bool OpenForReading(const wchar_t* path);
    // Bytes read, 0 at the end of the file, -1 on a read error.
    long Read(void* buffer, size_t count);
    void Close();
    bool IsOpen() const { return m_handle != nullptr; }
    // The system's error code of the last failure.
    unsigned long LastError() const { return m_lastError; }

private:
    void* m_handle = nullptr;
    unsigned long m_lastError = 0;
};

} // namespace afx
