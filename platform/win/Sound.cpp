// MessageBeep on the toolkit's beep.
#include "win/Sound.h"

#include <QApplication>

BOOL MessageBeep(UINT /*uType*/)
{
    if (qApp == nullptr)
        return FALSE;
    QApplication::beep();
    return TRUE;
}
