// IMAPIStatus: the state of a provider or of the subsystem (connected, failed, queues).
#pragma once

#include "mapi/MapiProp.h"

struct IMAPIStatus : IMAPIProp {
    STDMETHOD(ValidateState)(ULONG_PTR ulUIParam, ULONG ulFlags) PURE;
    STDMETHOD(SettingsDialog)(ULONG_PTR ulUIParam, ULONG ulFlags) PURE;
    STDMETHOD(ChangePassword)(LPCSTR lpOldPass, LPCSTR lpNewPass, ULONG ulFlags) PURE;
    STDMETHOD(FlushQueues)
    (ULONG_PTR ulUIParam, ULONG cbTargetTransport, LPENTRYID lpTargetTransport, ULONG ulFlags) PURE;

protected:
    ~IMAPIStatus() = default;
};
