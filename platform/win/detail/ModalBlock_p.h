// What every modal loop of the layer (dialog boxes, message boxes) does to the rest of the
// application: its owner and every other top-level window take no input until the loop ends. Private.
#pragma once

#include "win/WindowTypes.h"

#include <vector>

namespace tlv::win::detail {

class ModalBlock {
public:
    ModalBlock() = default;
    // Disables the owner of modal (the top-level window it is owned by, if any) and the other
    // enabled top-level windows, except modal itself.
    explicit ModalBlock(HWND modal);
    ~ModalBlock() { Release(); }
    ModalBlock(ModalBlock&& other) noexcept;
    ModalBlock& operator=(ModalBlock&& other) noexcept;
    ModalBlock(const ModalBlock&) = delete;
    ModalBlock& operator=(const ModalBlock&) = delete;

    // Enables the windows again (the owner last, so that it can take the activation back) and
    // returns the owner; further calls do nothing.
    HWND Release();

private:
    HWND owner_ = nullptr; // the owner, when this block disabled it
    std::vector<HWND> others_;
};

} // namespace tlv::win::detail
