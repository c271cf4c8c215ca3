// The creation hook's one slot and its call from window creation.
#include "win/CreateHook.h"

namespace tlv::win {
namespace {

CreateHook g_hook = nullptr;

} // namespace

CreateHook SetCreateHook(CreateHook hook)
{
    CreateHook previous = g_hook;
    g_hook = hook;
    return previous;
}

void detail::RunCreateHook(HWND hWnd, const CREATESTRUCT* pcs)
{
    if (g_hook)
        g_hook(hWnd, pcs);
}

} // namespace tlv::win
