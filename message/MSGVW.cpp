// CMessageView: initial load and updates of the form, data exchange with the message, the body's
// font and size, the clipboard commands on the body, and the edit notifications that mark the
// message modified.
#include "message/MSGVW.h"

#include "app/heron.h"
#include "diagnostics/TRACE.h"
#include "resource.h"

// Carries a message's values between its properties, the page members and the controls.
// DoDataExchange moves the fields both ways, while the body travels separately through LoadBody
// and SaveBody, so a full save needs both. The view's own filling of controls runs under
// m_cLoading, which the change handlers test before they mark the document modified. HasMessage
// guards the work that reaches the message, because the form can outlive it.
IMPLEMENT_DYNCREATE(CMessageView, CMultiView)

BEGIN_MESSAGE_MAP(CMessageView, CMultiView)
ON_WM_FONTCHANGE()
ON_WM_CREATE()
ON_WM_SIZE()
ON_COMMAND(ID_MESSAGE_CHECKNAMES, OnCheckNames)
ON_UPDATE_COMMAND_UI(ID_MESSAGE_CHECKNAMES, OnUpdateNeedMessage)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_COMMAND(ID_EDIT_CUT, OnEditCut)
ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
ON_COMMAND(ID_MESSAGE_ADDRESS, OnMessageAddress)
ON_UPDATE_COMMAND_UI(ID_MESSAGE_ADDRESS, OnUpdateNeedMessage)
ON_COMMAND(ID_MESSAGE_SEND, OnMessageSend)
ON_UPDATE_COMMAND_UI(ID_MESSAGE_SEND, OnUpdateNeedMessage)
ON_BN_CLICKED(IDC_CORRELATE, OnEditChange)
ON_BN_CLICKED(IDC_REQUESTDR, OnEditChange)
ON_BN_CLICKED(IDC_REQUESTNDR, OnEditChange)
ON_BN_CLICKED(IDC_REQUESTRN, OnEditChange)
ON_BN_CLICKED(IDC_REQUESTNRN, OnEditChange)
ON_BN_CLICKED(IDC_RETURNCONTENTS, OnEditChange)
ON_EN_CHANGE(IDC_TO, OnEditChange)
ON_EN_CHANGE(IDC_CC, OnEditChange)
ON_EN_CHANGE(IDC_BODY, OnEditChange)
ON_EN_CHANGE(IDC_SUBJECT, OnSubjectChange)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateNeedSel)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateNeedSel)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdateEditPaste)
ON_COMMAND(ID_EDIT_INSERTFILE, OnInsertFile)
ON_UPDATE_COMMAND_UI(ID_EDIT_INSERTFILE, OnUpdateNeedMessage)
ON_COMMAND(ID_MESSAGE_SAVEATTACH, OnMessageSaveAttach)
ON_UPDATE_COMMAND_UI(ID_MESSAGE_SAVEATTACH, OnUpdateNeedMessage)
ON_COMMAND(ID_MESSAGE_OPTIONS, OnMessageOptions)
ON_UPDATE_COMMAND_UI(ID_MESSAGE_OPTIONS, OnUpdateNeedMessage)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, OnUpdateNeedMessage)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_PREVIEW, OnUpdateNeedMessage)
END_MESSAGE_MAP()

namespace {

// Counts the view's own filling of its controls for as long as it lives.
class CLoadingScope {
public:
    // A count, unlike a flag, lets scopes nest: when an inner one ends, the outer one still holds
    // the counter above zero.
    explicit CLoadingScope(int& c)
        : m_c(c)
    {
        ++m_c;
    }
    ~CLoadingScope() { --m_c; }
    // A copy would lower the counter a second time.
    CLoadingScope(const CLoadingScope&) = delete;
    CLoadingScope& operator=(const CLoadingScope&) = delete;

private:
    // The caller's counter, which must outlive the scope.
    int& m_c;
};

} // namespace

CMessageView::CMessageView()
    : CMultiView(IDD_MESSAGEFORM)
{
}

CMessageView::~CMessageView() = default;

CMessageDoc* CMessageView::GetDocument() const
{
    // A null document passes the check, so callers that may run without one test the result.
    ASSERT(m_pDocument == nullptr || m_pDocument->IsKindOf(RUNTIME_CLASS(CMessageDoc)));
    return static_cast<CMessageDoc*>(m_pDocument);
}

BOOL CMessageView::HasMessage() const
{
    // Also false once OnMessageSend has released the message and cleared the pointer.
    return GetDocument() && GetDocument()->m_pMsg;
}

int CMessageView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CMultiView::OnCreate(lpCreateStruct) == -1)
        return -1;
    return 0;
}

void CMessageView::OnInitialUpdate()
{
    // If this fails, m_hWnd stays null, and the font, size, load and save code skips the body.
    if (!m_edtBody.SubclassDlgItem(IDC_BODY, this))
        DbgTrace(tagMsgView, "Warning: SubclassDlgItem failed\n");
    if (m_edtBody.m_hWnd)
        m_edtBody.SetFont(theApp.GetFont());
    UpdateData(FALSE);
    AddPage(&m_pgHeading);
    AddPage(&m_pgReports);
    if (IsTrackedSentCopy(GetDocument()->m_pMsg)) {
        m_pgTracking.Track(theApp.m_pDefaultStore, GetDocument()->m_pMsg, this);
        AddPage(&m_pgTracking);
    }
    // Relies on the control IDs from IDC_FROM to IDC_SUBJECT being consecutive; an ID with no
    // control in the view is skipped.
    for (int nID = IDC_FROM; nID <= IDC_SUBJECT; ++nID)
        if (CWnd* pWnd = GetDlgItem(nID))
            pWnd->SetFont(theApp.GetDialogFont());
    // Loading in DoDataExchange does not read the recipients, so their texts must be built before
    // UpdateData puts them into the controls.
    BuildRecipientLists();
    UpdateData(FALSE);
    LoadBody();
}

void CMessageView::OnUpdate(CView* /*pSender*/, LPARAM /*lHint*/, CObject* /*pHint*/)
{
    BuildRecipientLists();
    UpdateData(FALSE);
    // A reply or forward writes the copied body after the form loaded the empty one.
    LoadBody();
}

void CMessageView::DoDataExchange(CDataExchange* pDX)
{
    CMessageDoc* pDoc = GetDocument();
    const BOOL fMessage = HasMessage();
    if (!pDX->m_bSaveAndValidate) {
        // Covers the base class's exchange below too: setting a control's text raises its change
        // notification, and without the count merely opening a message would mark it modified.
        CLoadingScope loading(m_cLoading);
        if (fMessage) {
            pDoc->GetDateProp(PR_MESSAGE_DELIVERY_TIME, &m_pgHeading.m_strDate);
            pDoc->GetStringProp(PR_SENDER_NAME, &m_pgHeading.m_strFrom);
            pDoc->GetStringProp(PR_SUBJECT, &m_pgHeading.m_strSubject);
            pDoc->GetBoolProp(PR_CORRELATE, &m_pgReports.m_bCorrelateReports);
            pDoc->GetBoolProp(PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED, &m_pgReports.m_bRequestDR);
            pDoc->GetBoolProp(PR_ORIGINATOR_NON_DELIVERY_REPORT_REQUESTED, &m_pgReports.m_bRequestNDR);
            pDoc->GetBoolProp(PR_READ_RECEIPT_REQUESTED, &m_pgReports.m_bRequestRN);
            pDoc->GetBoolProp(PR_NON_RECEIPT_NOTIFICATION_REQUESTED, &m_pgReports.m_bRequestNRN);
            pDoc->GetBoolProp(PR_CONTENT_RETURN_REQUESTED, &m_pgReports.m_bReturnContents);
        }
        CMultiView::DoDataExchange(pDX);
        return;
    }
    // The controls are read first, so that the members stored below hold what the user sees.
    CMultiView::DoDataExchange(pDX);
    // A released message keeps its fields for the user to copy out; there is nothing to store.
    if (!fMessage)
        return;
    SaveRecipientLists();
    pDoc->SetStringProp(PR_SUBJECT, m_pgHeading.m_strSubject);
    pDoc->SetBoolProp(PR_CORRELATE, m_pgReports.m_bCorrelateReports);
    pDoc->SetBoolProp(PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED, m_pgReports.m_bRequestDR);
    pDoc->SetBoolProp(PR_ORIGINATOR_NON_DELIVERY_REPORT_REQUESTED, m_pgReports.m_bRequestNDR);
    pDoc->SetBoolProp(PR_READ_RECEIPT_REQUESTED, m_pgReports.m_bRequestRN);
    pDoc->SetBoolProp(PR_NON_RECEIPT_NOTIFICATION_REQUESTED, m_pgReports.m_bRequestNRN);
    pDoc->SetBoolProp(PR_CONTENT_RETURN_REQUESTED, m_pgReports.m_bReturnContents);
}

HRESULT CMessageView::LoadBody()
{
    if (!HasMessage() || !m_edtBody.m_hWnd)
        return MAPI_E_NOT_INITIALIZED;
    CString strBody;
    HRESULT hr = GetDocument()->GetStringProp(PR_BODY, &strBody);
    // When the body cannot be read, the field keeps its present text.
    if (SUCCEEDED(hr)) {
        CLoadingScope loading(m_cLoading);
        m_edtBody.SetWindowText(strBody);
    }
    return hr;
}

HRESULT CMessageView::SaveBody()
{
    // The status tells a form with no message or no body field from a failure of the property
    // itself.
    if (!HasMessage() || !m_edtBody.m_hWnd)
        return MAPI_E_NOT_INITIALIZED;
    CString strBody;
    m_edtBody.GetWindowText(strBody);
    return GetDocument()->SetStringProp(PR_BODY, strBody);
}

void CMessageView::OnFontChange()
{
    if (m_edtBody.m_hWnd)
        m_edtBody.SetFont(theApp.GetFont());
}

void CMessageView::OnSize(UINT nType, int cx, int cy)
{
    CMultiView::OnSize(nType, cx, cy);
    // A size message can arrive before OnInitialUpdate has attached the body field.
    if (!m_edtBody.m_hWnd)
        return;
    CRect rc;
    m_edtBody.GetWindowRect(&rc);
    // MoveWindow takes coordinates of the parent's client area, while GetWindowRect gives screen
    // ones.
    ScreenToClient(&rc);
    // The top edge stays and the field fills the rest. With a client area of 400 by 300 and a top
    // of 120, it is placed at (1, 120), 399 wide and 180 high.
    m_edtBody.MoveWindow(1, rc.top, cx - 1, cy - rc.top);
}

void CMessageView::OnEditChange()
{
    if (m_cLoading > 0 || !GetDocument())
        return;
    // Nothing is stored here; the values reach the message at the next UpdateData(TRUE) or
    // SaveBody.
    GetDocument()->SetModifiedFlag();
}

void CMessageView::OnSubjectChange()
{
    if (m_cLoading > 0 || !HasMessage())
        return;
    // This stores the whole form, recipients included, and so puts the new subject into the
    // message before UpdateSubject runs.
    UpdateData(TRUE);
    GetDocument()->UpdateSubject();
    GetDocument()->SetModifiedFlag();
}

void CMessageView::OnEditCopy()
{
    // The clipboard commands act on the body field, not on whichever field has the focus.
    m_edtBody.Copy();
}

void CMessageView::OnEditCut()
{
    m_edtBody.Cut();
}

void CMessageView::OnEditPaste()
{
    m_edtBody.Paste();
}

void CMessageView::OnUpdateNeedSel(CCmdUI* pCmdUI)
{
    // Equal ends mean no selection: 3 and 7 enable the command, a caret at 5 gives 5 and 5 and
    // disables it. Without a body window both stay 0.
    int nStart = 0, nEnd = 0;
    if (m_edtBody.m_hWnd)
        m_edtBody.GetSel(nStart, nEnd);
    pCmdUI->Enable(nStart != nEnd);
}

void CMessageView::OnUpdateEditPaste(CCmdUI* pCmdUI)
{
    // Windows also reports CF_TEXT when the clipboard holds Unicode text, since it converts
    // between the two.
    pCmdUI->Enable(::IsClipboardFormatAvailable(CF_TEXT));
}

void CMessageView::OnUpdateNeedMessage(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(HasMessage());
}
