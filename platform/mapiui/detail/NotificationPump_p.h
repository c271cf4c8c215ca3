// The subsystem's notification pump driven by the class library and the windowing layer: a
// thread timer runs HrDispatchNotifications every 250 ms from whatever message loop is running
// (the application's pump or a modal dialog's), and again at once while the spoolers still have
// work; and an idle procedure of the class library runs it on every idle pass of the application.
// Private.
#pragma once

namespace tlv::mapiui {

// TRUE when the timer runs (already running counts). Also adds the idle procedure.
bool StartNotificationPump();
void StopNotificationPump();

} // namespace tlv::mapiui
