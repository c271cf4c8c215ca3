// CStreamReader: the buffer over the stream and its reloading.
#include "message/CHARSTM.h"

CStreamReader::CStreamReader(IStream* pstm)
    : m_pstm(pstm)
{
    m_pstm->AddRef();
    SeekTo(0);
}

CStreamReader::~CStreamReader()
{
    m_pstm->Release();
}

void CStreamReader::SeekTo(ULONG ulOffset)
{
    LARGE_INTEGER li {};
    li.QuadPart = static_cast<LONGLONG>(ulOffset);
    m_hrLast = m_pstm->Seek(li, STREAM_SEEK_SET, nullptr);
    m_ich = 0;
    m_cch = 0;
    m_fAtEnd = FAILED(m_hrLast);
}

char CStreamReader::GetNext()
{
    if (m_ich >= m_cch)
        ReloadBuffer();
    if (m_ich >= m_cch)
        return 0;
    if (m_ach[m_ich] == 0) {
        // A zero byte is the end of the data: nothing after it is read until the next SeekTo.
        m_cch = m_ich;
        m_fAtEnd = true;
        return 0;
    }
    return m_ach[m_ich++];
}

void CStreamReader::ReloadBuffer()
{
    m_ich = 0;
    m_cch = 0;
    if (m_fAtEnd)
        return;
    ULONG cbRead = 0;
    m_hrLast = m_pstm->Read(m_ach, sizeof(m_ach), &cbRead);
    if (FAILED(m_hrLast) || cbRead > sizeof(m_ach)) {
        m_fAtEnd = true;
        return;
    }
    m_cch = static_cast<int>(cbRead);
    if (cbRead < sizeof(m_ach))
        m_fAtEnd = true;
}
