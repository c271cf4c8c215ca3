// Helpers the standard controls share: notifications to the parent, the toolkit font of a layer
// font, per-window control state, and the colours a parent chooses with WM_CTLCOLOR*. Private.
#pragma once

#include "win/detail/FindOwned_p.h"
#include "win/detail/Window_p.h"

#include <QColor>
#include <QFont>
#include <memory>
#include <unordered_map>

namespace tlv::win::detail {

// Sends the parent WM_COMMAND (MAKEWPARAM(id, code), hwnd); nothing for a window without parent.
void NotifyParent(HWND hwnd, WORD code);

// The toolkit font for a layer font handle, sized for the screen; the application's font for NULL.
QFont ToolkitFont(HFONT font);

// The colours a control paints with: its parent's answer to msg (WM_CTLCOLORSTATIC, ...) when it
// gives a brush, else the text colour and the 3-D face of the classic dialog.
struct ControlColors {
    QColor text;
    QColor background;
};
ControlColors ParentColors(HWND hwnd, UINT msg);

// The state of each window of one control class, made on first use and dropped at WM_NCDESTROY.
template<typename State> class StateTable {
public:
    // The one table of the class, made on first use (and so there before any window of it is).
    static StateTable& Instance()
    {
        static StateTable table;
        return table;
    }

    State& Of(HWND hwnd)
    {
        auto& slot = states_[hwnd];
        if (!slot)
            slot = std::make_unique<State>();
        return *slot;
    }
    State* Find(HWND hwnd) { return FindOwned(states_, hwnd); }
    void Drop(HWND hwnd) { states_.erase(hwnd); }

private:
    std::unordered_map<HWND, std::unique_ptr<State>> states_;
};

// The content widget of a built-in window as its class, or NULL.
template<typename T> T* ContentAs(HWND hwnd)
{
    Window* w = Lookup(hwnd);
    return w ? dynamic_cast<T*>(w->content.data()) : nullptr;
}

// Copies text into a caller's buffer of cch bytes as WM_GETTEXT does: NUL-terminated, cut at a
// UTF-8 character boundary. Returns the bytes copied without the NUL.
LRESULT CopyText(const std::string& text, WPARAM cch, LPSTR buffer);

} // namespace tlv::win::detail
