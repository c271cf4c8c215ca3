// MessageBeep: the system's alert sound, with the sound types callers name.
#pragma once

#include "ole/OleTypes.h"

#ifndef MB_OK
#define MB_OK 0x00000000L
#endif
#ifndef MB_ICONHAND
#define MB_ICONHAND 0x00000010L
#endif
#ifndef MB_ICONQUESTION
#define MB_ICONQUESTION 0x00000020L
#endif
#ifndef MB_ICONEXCLAMATION
#define MB_ICONEXCLAMATION 0x00000030L
#endif
#ifndef MB_ICONASTERISK
#define MB_ICONASTERISK 0x00000040L
#endif

// Every type gives the toolkit's one beep; without an application object it does nothing.
BOOL MessageBeep(UINT uType);
