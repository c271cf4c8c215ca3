// The common dialogs' extended error value.
#include "win/CommDlgError.h"

namespace {
DWORD g_lastError = 0;
}

DWORD CommDlgExtendedError()
{
    return g_lastError;
}

namespace tlv::win {
void SetCommDlgExtendedError(DWORD dwError)
{
    g_lastError = dwError;
}
} // namespace tlv::win
