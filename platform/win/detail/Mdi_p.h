// The state of an MDI client window and the operations the client's procedure, the default frame and
// child procedures and the arrangement code share. Private.
#pragma once

#include "win/Mdi.h"

#include <QPointer>
#include <vector>

class QMdiArea;
class QMdiSubWindow;

namespace tlv::win::detail {

struct MdiChild {
    HWND hwnd = nullptr;
    QPointer<QMdiSubWindow> sub;
};

struct MdiClient {
    HWND hwnd = nullptr;
    QPointer<QMdiArea> area;
    HMENU windowMenu = nullptr;
    UINT idFirstChild = 0;
    std::vector<MdiChild> children; // creation order: the Window menu's order
    HWND active = nullptr;
    // What the Window menu holds of ours: a separator and the child items, appended at its end.
    HMENU listedIn = nullptr;
    int listed = 0;
};

// The client state of an MDICLIENT window; nullptr for other windows.
MdiClient* FindMdiClient(HWND client);
// The client an MDI child belongs to, and the child's entry there.
MdiClient* MdiClientOfChild(HWND child);
MdiChild* FindMdiChild(MdiClient& client, HWND child);

void RegisterMdiClientClass();

// Makes child the active one, sending the activation messages; no-op when it already is.
void ActivateMdiChild(MdiClient& client, HWND child);
// Rewrites the child list in the Window menu.
void UpdateWindowMenu(MdiClient& client);

// Arrangement inside the client's area.
void CascadeMdiChildren(MdiClient& client);
void TileMdiChildren(MdiClient& client, UINT how);
void ArrangeMdiIcons(MdiClient& client);

} // namespace tlv::win::detail
