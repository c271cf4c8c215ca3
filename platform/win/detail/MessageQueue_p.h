// The queue side the input translation uses: delivering input messages and message stamps. Private.
#pragma once

#include "ole/NonCopyable.h"
#include "win/WindowTypes.h"

namespace tlv::win::detail {

// Makes a MSG for hwnd stamped with the current time and cursor position.
MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Input while GetMessage/PeekMessage wait is queued for the pump; otherwise it goes through the
// message filter and is translated and dispatched at once. Returns whether it was handled by the
// window procedure (always true when queued).
void DeliverInput(const MSG& msg);
DWORD Now();

} // namespace tlv::win::detail

namespace tlv::win::detail {

// While alive, toolkit input is not queued: a window procedure is running, and any toolkit loop
// it starts must deliver input itself.
class DispatchScope : private tlv::NonCopyable {
public:
    DispatchScope();
    ~DispatchScope();

private:
    bool savedWaiting_;
};

} // namespace tlv::win::detail

namespace tlv::win::detail {

// Whether a message for hwnd with that number and wParam waits in the queue; and removing them.
bool IsQueued(HWND hwnd, UINT message, WPARAM wParam);
void RemoveQueued(HWND hwnd, UINT message, WPARAM wParam);

} // namespace tlv::win::detail
