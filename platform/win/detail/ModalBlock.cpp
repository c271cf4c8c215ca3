// Disabling and re-enabling the application's other windows around a modal loop.
#include "win/detail/ModalBlock_p.h"

#include "win/Styles.h"
#include "win/Window.h"
#include "win/WindowTree.h"
#include "win/detail/Window_p.h"

#include <utility>

namespace tlv::win::detail {

// Records just the windows it disables, so Release never enables one that was already disabled
// before. The owner is kept apart from the others because it is enabled last. Moving a block hands
// over its record, leaving one block to undo the work.
ModalBlock::ModalBlock(HWND modal)
{
    HWND owner = GetParent(modal);
    bool child = GetWindowLongPtr(modal, GWL_STYLE) & WS_CHILD;
    if (owner && !child && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        owner_ = owner;
    }
    // Walks a copy, so a change to the list during EnableWindow cannot upset the loop. Windows
    // owned by the modal one stay enabled.
    for (HWND top : std::vector<HWND>(TopLevelWindows())) {
        if (top != modal && top != owner && IsWindowEnabled(top) && GetParent(top) != modal) {
            EnableWindow(top, FALSE);
            others_.push_back(top);
        }
    }
}

ModalBlock::ModalBlock(ModalBlock&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr))
    , others_(std::move(other.others_))
{
    other.others_.clear();
}

ModalBlock& ModalBlock::operator=(ModalBlock&& other) noexcept
{
    if (this != &other) {
        // Without this, the windows recorded here would stay disabled once their handles are
        // overwritten.
        Release();
        owner_ = std::exchange(other.owner_, nullptr);
        others_ = std::move(other.others_);
        other.others_.clear();
    }
    return *this;
}

HWND ModalBlock::Release()
{
    for (HWND h : others_) {
        // The window may have been destroyed since it was disabled.
        if (IsWindow(h))
            EnableWindow(h, TRUE);
    }
    others_.clear();
    HWND owner = std::exchange(owner_, nullptr);
    if (owner && IsWindow(owner))
        EnableWindow(owner, TRUE);
    return owner;
}

} // namespace tlv::win::detail
