// CAboutDlg and CSplashWnd: the logo on both, the version line and the identity lookup of the
// About box.
#include "app/ABOUTBOX.h"

#include "app/heron.h"
#include "mapisupport/MAPIERR.h"
#include "resource.h"

#include <string>

namespace {

// The logo bitmap in the dialog's button, sized to the bitmap.
void SetUpLogo(CBitmapButton& bbLogo, CDialog* pDlg)
{
    // The bitmap is loaded and the control attached before the sizing, because SizeToContent
    // measures the loaded bitmap and resizes the attached window. VERIFY still runs its expression
    // in release builds, where ASSERT would drop the calls.
    VERIFY(bbLogo.LoadBitmaps(IDB_LOGO));
    VERIFY(bbLogo.SubclassDlgItem(IDC_LOGO, pDlg));
    bbLogo.SizeToContent();
}

// Counted in bytes of the finished "TYPE:address" text, without the terminating null.
constexpr size_t cchMaxEmail = 511;

} // namespace

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg(CWnd* pParent)
    : CDialog(IDD_ABOUTBOX, pParent)
{
}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    SetUpLogo(m_bbLogo, this);

    CFont* pFont = theApp.GetDialogFont();
    // A font without a handle is not set, so the two lines then keep the dialog's own font.
    for (UINT nID : { IDC_NAME, IDC_EMAIL })
        if (CWnd* pWnd = GetDlgItem(nID); pWnd && pFont->GetSafeHandle())
            pWnd->SetFont(pFont);

    SetUserIdentity();

    CString strVersion;
    strVersion.LoadString(IDS_VERSION);
    CString strLine;
    AfxFormatString1(strLine, IDS_VERSIONFORMAT, strVersion);
    SetDlgItemText(IDC_VERSION, strLine);
    return TRUE;
}

void CAboutDlg::SetUserIdentity()
{
    IMAPISession* pSession = theApp.GetMAPISession();
    // The stored entry id only tells that the logon gave an identity; the id opened below is the
    // one QueryIdentity returns.
    if (!theApp.m_pEntryIDSelf || !pSession)
        return;

    ULONG cbEntryID = 0;
    LPENTRYID pEntryID = nullptr;
    HRESULT hr = pSession->QueryIdentity(&cbEntryID, &pEntryID);
    if (FAILED(hr)) {
        TraceMapiResult("QueryIdentity", hr);
        return;
    }

    ULONG ulObjType = 0;
    LPMAILUSER pUser = nullptr;
    hr = pSession->OpenEntry(
        cbEntryID, pEntryID, nullptr, 0, &ulObjType, reinterpret_cast<LPUNKNOWN*>(&pUser));
    if (FAILED(hr)) {
        TraceMapiResult("OpenEntry", hr);
        MAPIFreeBuffer(pEntryID);
        return;
    }

    // The order here fixes the indexes into pvals below. GetProps answers with one value per tag
    // in the same order, and a property it cannot give comes back as an error value under a
    // success code, so each tag is compared before its string is read.
    SizedSPropTagArray(3, tags) = { 3, { PR_DISPLAY_NAME, PR_ADDRTYPE, PR_EMAIL_ADDRESS } };
    ULONG cValues = 0;
    LPSPropValue pvals = nullptr;
    hr = pUser->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &cValues, &pvals);
    if (FAILED(hr)) {
        TraceMapiResult("GetProps", hr);
    } else if (pvals && cValues == 3) {
        if (pvals[0].ulPropTag == PR_DISPLAY_NAME)
            SetDlgItemText(IDC_NAME, pvals[0].Value.lpszA);
        // The type and the address are shown together or not at all, while the name above does not
        // depend on them.
        if (pvals[1].ulPropTag == PR_ADDRTYPE && pvals[2].ulPropTag == PR_EMAIL_ADDRESS) {
            std::string strEmail = std::string(pvals[1].Value.lpszA) + ":" + pvals[2].Value.lpszA;
            if (strEmail.size() > cchMaxEmail) {
                // Cut at a character's start, never inside one character's UTF-8 bytes.
                size_t cch = cchMaxEmail;
                // A continuation byte has the form 10xxxxxx. If a three-byte character fills bytes
                // 509 to 511, the cut steps back from 511 to 509, its first byte, and the whole
                // character goes.
                while (cch > 0 && (static_cast<unsigned char>(strEmail[cch]) & 0xC0) == 0x80)
                    --cch;
                strEmail.resize(cch);
            }
            SetDlgItemText(IDC_EMAIL, strEmail.c_str());
        }
    }
    MAPIFreeBuffer(pvals);
    MAPIFreeBuffer(pEntryID);
    pUser->Release();
}

BEGIN_MESSAGE_MAP(CSplashWnd, CDialog)
END_MESSAGE_MAP()

CSplashWnd::CSplashWnd() = default;

CSplashWnd::~CSplashWnd() = default;

BOOL CSplashWnd::Create(CWnd* pParent)
{
    // OnInitDialog runs inside this call, so the logo is already in place when it returns.
    if (!CDialog::Create(IDD_SPLASH, pParent)) {
        TRACE("Warning: creation of CSplashWnd dialog failed\n");
        return FALSE;
    }
    return TRUE;
}

void CSplashWnd::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

BOOL CSplashWnd::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    SetUpLogo(m_bbLogo, this);
    return FALSE; // the splash takes no input: the focus stays where it is
}

void CHeronApp::OnAppAbout()
{
    CAboutDlg dlgAbout;
    dlgAbout.DoModal();
}
