// The subsystem's notification pump driven by the windowing layer: a thread timer runs
// HrDispatchNotifications every 250 ms from whatever message loop is running (the application's
// pump or a modal dialog's), and again at once while the spoolers still have work. Private.
#pragma once

namespace tlv::mapiui {

// TRUE when the timer runs (already running counts).
bool StartNotificationPump();
void StopNotificationPump();

} // namespace tlv::mapiui
