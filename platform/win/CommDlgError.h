// The common dialogs' extended error: why the last file, font or print dialog call gave FALSE
// without the user cancelling it.
#pragma once

#include "win/Types.h"

#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define CDERR_NOTEMPLATE 0x0003
#define CDERR_NOHINSTANCE 0x0004
#define CDERR_FINDRESFAILURE 0x0006
#define CDERR_LOADRESFAILURE 0x0007
#define CDERR_MEMALLOCFAILURE 0x0009
#define CDERR_MEMLOCKFAILURE 0x000A
#define PDERR_SETUPFAILURE 0x1001
#define PDERR_NODEFAULTPRN 0x1008
#define PDERR_PRINTERNOTFOUND 0x100B
#define PDERR_CREATEICFAILURE 0x100A
#define CFERR_NOFONTS 0x2001
#define CFERR_MAXLESSTHANMIN 0x2002
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

// 0 after a success or a cancel.
DWORD CommDlgExtendedError();

namespace tlv::win {
// The dialogs' side: records the error of the call that is ending.
void SetCommDlgExtendedError(DWORD dwError);

// The start of a dialog call: clears the error, then records CDERR_STRUCTSIZE and gives false when the
// caller's structure is missing or of another size.
template<typename Struct> bool AcceptDialogStruct(const Struct* s)
{
    SetCommDlgExtendedError(0);
    if (!s || s->lStructSize != sizeof(Struct)) {
        SetCommDlgExtendedError(CDERR_STRUCTSIZE);
        return false;
    }
    return true;
}
} // namespace tlv::win
