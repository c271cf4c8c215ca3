// CStreamReader: buffered reading of an IStream one character at a time, for the RTF reader that
// printing runs over the message's rendering.
#pragma once

#include "ole/Ole.h"

class CStreamReader {
public:
    // Holds one reference to pstm until destroyed, and starts at the stream's beginning.
    explicit CStreamReader(IStream* pstm);
    ~CStreamReader();
    CStreamReader(const CStreamReader&) = delete;
    CStreamReader& operator=(const CStreamReader&) = delete;

    // Moves to ulOffset bytes from the stream's beginning and empties the buffer.
    void SeekTo(ULONG ulOffset);
    // The next character; 0 at the end of the data or after a stream error. A zero byte in the
    // data is the end too: every call after it gives 0 until the next SeekTo.
    char GetNext();
    // The status of the last stream call.
    HRESULT GetLastError() const { return m_hrLast; }

private:
    // Refills the buffer from the stream's present position. A read shorter than the buffer
    // means the end of the stream (as ISequentialStream promises), so no further read is made
    // until the next SeekTo.
    void ReloadBuffer();

    HRESULT m_hrLast = S_OK;
    IStream* m_pstm;
    char m_ach[512];
    int m_ich = 0;
    int m_cch = 0;
    bool m_fAtEnd = false;
};
