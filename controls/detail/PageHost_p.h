// What the two tabbed hosts (the modal dialog and the form view) share: finding the tab control,
// switching pages with lazy loading, and running every loaded page's data exchange.
#pragma once

#include "afx/Afx.h"

class CDialogPage;
class CTab;

namespace tlv::controls::detail {

// The host's child 1019 as the CTab that the "Tab" class made (asserted).
CTab* TabControlOf(CWnd* pHost);

// Shows page nIndex of apPages in pHost, hiding the one at *piPage: a page shown for the first time
// first has the visible values saved, then its controls made in the tab control's page area with
// pFont, then every loaded page refreshed from its members. An index beyond the pages is ignored.
void SelectPage(CWnd* pHost, CObArray& apPages, int* piPage, int nIndex, CFont* pFont);

// The data exchange of every loaded page, in page order, with pDX.
void ExchangePages(CObArray& apPages, CDataExchange* pDX);

// Appends pPage and its tab; the first page added is shown at once.
void AddPage(CWnd* pHost, CObArray& apPages, int* piPage, CDialogPage* pPage, CFont* pFont);

} // namespace tlv::controls::detail
