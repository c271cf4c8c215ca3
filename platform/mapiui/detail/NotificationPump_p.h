// The subsystem's notification pump driven by the class library and the windowing layer: a
// thread timer runs HrDispatchNotifications every 250 ms from whatever message loop is running
// (the application's pump or a modal dialog's), and again at once while the spoolers still have
// work; and a hidden child of the application's main window runs it on every idle pass, which
// the class library announces to the main window's descendants. Private.
#pragma once

namespace tlv::mapiui {

// TRUE when the timer runs (already running counts). Also attaches the idle listener to the
// main window when there is one (later timer ticks attach it once the main window exists).
bool StartNotificationPump();
void StopNotificationPump();

} // namespace tlv::mapiui
