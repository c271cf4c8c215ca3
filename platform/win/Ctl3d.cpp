// The 3-D controls calls: registration, automatic subclassing of dialog controls and single
// controls; DrawFrame reads the result when it draws a child's border.
#include "win/Ctl3d.h"

#include "win/detail/WindowWidget_p.h"
#include "win/detail/Window_p.h"

namespace {

int registrations = 0;
bool autoSubclass = false;

} // namespace

namespace tlv::win {

bool Ctl3dAutoSubclassing()
{
    return autoSubclass;
}

} // namespace tlv::win

BOOL Ctl3dRegister(HINSTANCE)
{
    ++registrations;
    return TRUE;
}

BOOL Ctl3dAutoSubclass(HINSTANCE)
{
    if (registrations <= 0)
        return FALSE;
    autoSubclass = true;
    return TRUE;
}

BOOL Ctl3dSubclassCtl(HWND hWnd)
{
    tlv::win::detail::Window* w = tlv::win::detail::Lookup(hWnd);
    if (!w)
        return FALSE;
    w->threeD = true;
    if (w->widget)
        w->widget->update();
    return TRUE;
}

BOOL Ctl3dUnregister(HINSTANCE)
{
    if (registrations <= 0)
        return FALSE;
    if (--registrations == 0)
        autoSubclass = false;
    return TRUE;
}
