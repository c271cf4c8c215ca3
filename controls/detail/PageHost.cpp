// The tabbed hosts' shared page switching: pages loaded lazily into the tab control's page area,
// their controls hidden and shown, and their data exchanged through the host.
#include "controls/detail/PageHost_p.h"

#include "controls/DIALOGPG.h"
#include "controls/TAB.h"
#include "resource.h"

namespace tlv::controls::detail {

CTab* TabControlOf(CWnd* pHost)
{
    CWnd* pWnd = pHost->GetDlgItem(IDC_TAB);
    ASSERT(pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CTab)));
    return static_cast<CTab*>(pWnd);
}

void SelectPage(CWnd* pHost, CObArray& apPages, int* piPage, int nIndex, CFont* pFont)
{
    if (nIndex < 0 || nIndex >= apPages.GetSize())
        return;
    BOOL fLocked = FALSE;
    if (nIndex != *piPage) {
        fLocked = pHost->LockWindowUpdate();
        if (*piPage >= 0 && *piPage < apPages.GetSize())
            static_cast<CDialogPage*>(apPages[*piPage])->HideControls();
    }
    *piPage = nIndex;
    auto* pPage = static_cast<CDialogPage*>(apPages[nIndex]);
    if (!pPage->IsLoaded()) {
        // A validation failure here is not acted upon: the values typed stay in the controls.
        pHost->UpdateData(TRUE);
        CTab* pTab = TabControlOf(pHost);
        CRect rcPage;
        pTab->GetPageRect(&rcPage);
        CRect rcTab;
        pTab->GetWindowRect(&rcTab);
        pHost->ScreenToClient(&rcTab);
        rcPage.OffsetRect(rcTab.TopLeft());
        pPage->LoadControls(pHost, rcPage.TopLeft(), nullptr, pFont);
        pHost->UpdateData(FALSE);
    }
    pPage->ShowControls();
    if (fLocked)
        pHost->UnlockWindowUpdate();
}

void ExchangePages(CObArray& apPages, CDataExchange* pDX)
{
    for (int i = 0; i < apPages.GetSize(); ++i) {
        auto* pPage = static_cast<CDialogPage*>(apPages[i]);
        if (pPage->IsLoaded())
            pPage->DoDataExchange(pDX);
    }
}

void AddPage(CWnd* pHost, CObArray& apPages, int* piPage, CDialogPage* pPage, CFont* pFont)
{
    int nIndex = apPages.Add(pPage);
    TabControlOf(pHost)->AddString(pPage->GetName());
    if (nIndex == 0)
        SelectPage(pHost, apPages, piPage, 0, pFont);
}

} // namespace tlv::controls::detail
