// Registration of the subsystem's dialogs: the logon dialog, the address book's Choose Names,
// Details, New Entry and name-resolution dialogs, the transport's receipt question and the
// password question of accounts and directories are filled into the subsystem's hooks, and its
// notification pump is driven by the class library's idle passes and a short thread timer, so
// that notifications and the spooler run while the program waits for input and inside modal loops.
#pragma once

#include "mapi/Provider.h"

// Fills the subsystem's dialog hooks, starts the pump's timer (every 250 ms) and listens to the
// application's idle passes once it has a main window (calling this again after the main window
// is made attaches at once; otherwise the next timer tick does). The dialogs load
// their templates by id from the class library's resource handle, so the program's resources must
// be registered first. Calling it again fills nothing twice. S_OK, or MAPI_E_CALL_FAILED when the timer
// cannot be made (the hooks are filled in any case).
HRESULT MapiUIRegisterDialogs();
// Empties the hooks and stops the timer; the subsystem's calls then fail as they do unregistered.
void MapiUIUnregisterDialogs();
