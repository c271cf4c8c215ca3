// The property inspector: the property list, the type label and value text of each property type,
// the hexadecimal dump of binary values, and the walk to the object an entry identifier names.
#include "diagnostics/PROPDLG.h"

#include "app/heron.h"
#include "diagnostics/DEBUG.h"
#include "mapisupport/MAPIERR.h"
#include "resource.h"

#include <cstring>
#include <string>

namespace {

// One line per 8 bytes: the offset, 8 byte cells ("??" past the end), a blank and the bytes as
// characters, printable ones as themselves and the others as ".".
std::string HexDump(const BYTE* pb, ULONG cb)
{
    constexpr ULONG cbLine = 8;
    std::string text;
    char sz[16];
    for (ULONG ib = 0; ib < cb; ib += cbLine) {
        wsprintf(sz, "%08X: ", ib);
        text += sz;
        for (ULONG i = ib; i < ib + cbLine; ++i) {
            if (i < cb) {
                wsprintf(sz, "%02X ", pb[i]);
                text += sz;
            } else {
                text += "?? ";
            }
        }
        text += ' ';
        for (ULONG i = ib; i < ib + cbLine && i < cb; ++i)
            text += pb[i] >= 0x20 && pb[i] <= 0x7E ? char(pb[i]) : '.';
        text += "\r\n";
    }
    return text;
}

// The property of line nIndex, read from the object now. FALSE when no line is selected or the
// object does not give the property; otherwise *ppval is one value the caller frees.
BOOL GetLineProp(IMAPIProp* pObj, const SPropTagArray* ppta, int nIndex, LPSPropValue* ppval)
{
    *ppval = nullptr;
    if (nIndex == LB_ERR || !pObj || !ppta || ULONG(nIndex) >= ppta->cValues)
        return FALSE;
    SizedSPropTagArray(1, tags) = { 1, { ppta->aulPropTag[nIndex] } };
    ULONG cValues = 0;
    LPSPropValue pval = nullptr;
    HRESULT hr = pObj->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &cValues, &pval);
    if (FAILED(hr)) {
        TraceMapiResult("GetProps", hr);
        return FALSE;
    }
    ASSERT(cValues == 1);
    if (cValues != 1 || !pval) {
        MAPIFreeBuffer(pval);
        return FALSE;
    }
    *ppval = pval;
    return TRUE;
}

} // namespace

BEGIN_MESSAGE_MAP(CPropertiesDlg, CDialog)
ON_LBN_SELCHANGE(IDC_PROPLIST, OnSelchangePropList)
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_PROPOPEN, OnClickedOpen)
END_MESSAGE_MAP()

CPropertiesDlg::CPropertiesDlg(CWnd* pParent)
    : CDialog(IDD_PROPERTIES, pParent)
{
}

CPropertiesDlg::~CPropertiesDlg()
{
    // The window normally frees the list; a dialog that never got one must not leak it either.
    MAPIFreeBuffer(m_ppta);
}

void CPropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

BOOL CPropertiesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    GetDlgItem(IDC_PROPOPEN)->EnableWindow(FALSE);

    // The list is reached by its messages: the dialog keeps no list-box object for it.
    if (m_pObj) {
        HRESULT hr = m_pObj->GetPropList(0, &m_ppta);
        if (FAILED(hr)) {
            TraceMapiResult("GetPropList", hr);
            m_ppta = nullptr;
        } else {
            for (ULONG i = 0; i < m_ppta->cValues; ++i)
                SendDlgItemMessage(IDC_PROPLIST, LB_ADDSTRING, 0,
                    reinterpret_cast<LPARAM>(SzDecodeUlPropTagFn(m_ppta->aulPropTag[i])));
        }
    }
    // Also without an object or a list, so that the template's placeholder label goes.
    SendDlgItemMessage(IDC_PROPLIST, LB_SETCURSEL, 0);
    OnSelchangePropList();

    GetDlgItem(IDC_PROPVALUE)
        ->SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(ANSI_FIXED_FONT))));
    return TRUE;
}

void CPropertiesDlg::AssertValid() const
{
    CDialog::AssertValid();
    if (m_hWnd && m_ppta)
        ASSERT(ULONG(SendDlgItemMessage(IDC_PROPLIST, LB_GETCOUNT)) == m_ppta->cValues);
}

void CPropertiesDlg::Dump(CDumpContext& dc) const
{
    CDialog::Dump(dc);
    dc << "\nm_pObj = " << static_cast<const void*>(m_pObj)
       << "\nproperties = " << (m_ppta ? int(m_ppta->cValues) : 0) << "\n";
}

void CPropertiesDlg::OnSelchangePropList()
{
    SetDlgItemText(IDC_PROPTYPE, "");
    SetDlgItemText(IDC_PROPVALUE, "");

    LPSPropValue pval = nullptr;
    if (!GetLineProp(m_pObj, m_ppta, int(SendDlgItemMessage(IDC_PROPLIST, LB_GETCURSEL)), &pval))
        return;

    CString strType;
    std::string strValue;
    BOOL fOpen = FALSE;
    const ULONG ulType = PROP_TYPE(pval->ulPropTag);
    switch (ulType) {
    case PT_BINARY:
        strType.Format("PT_BINARY (%d bytes)", int(pval->Value.bin.cb));
        strValue = HexDump(pval->Value.bin.lpb, pval->Value.bin.cb);
        fOpen = TRUE;
        break;
    case PT_BOOLEAN:
        strType = "PT_BOOLEAN";
        strValue = pval->Value.b ? "TRUE" : "FALSE";
        break;
    case PT_NULL:
        strType = "PT_NULL";
        break;
    case PT_LONG: {
        strType = "PT_LONG";
        char sz[16];
        wsprintf(sz, "0x%08X", pval->Value.l);
        strValue = sz;
        break;
    }
    case PT_STRING8: {
        const char* psz = pval->Value.lpszA ? pval->Value.lpszA : "";
        strType.Format("PT_STRING8 (%d bytes)", int(std::strlen(psz)));
        strValue = psz;
        break;
    }
    case PT_SYSTIME: {
        strType = "PT_SYSTIME";
        // Shown as stored, without conversion to local time. A value that is no time leaves the
        // text empty.
        SYSTEMTIME st {};
        if (::FileTimeToSystemTime(&pval->Value.ft, &st)) {
            char sz[32];
            wsprintf(sz, "%2d/%02d/%02d %02d:%02d:%02d", st.wDay, st.wMonth, st.wYear, st.wHour, st.wMinute,
                st.wSecond);
            strValue = sz;
        }
        break;
    }
    default:
        strType.Format("Unrecognised type (0x%04X)", int(ulType));
        break;
    }
    MAPIFreeBuffer(pval);

    SetDlgItemText(IDC_PROPTYPE, strType);
    SetDlgItemText(IDC_PROPVALUE, strValue.c_str());
    GetDlgItem(IDC_PROPOPEN)->EnableWindow(fOpen);
}

void CPropertiesDlg::OnDestroy()
{
    CDialog::OnDestroy();
    if (m_ppta) {
        MAPIFreeBuffer(m_ppta);
        m_ppta = nullptr;
    }
}

void CPropertiesDlg::OnClickedOpen()
{
    LPSPropValue pval = nullptr;
    if (!GetLineProp(m_pObj, m_ppta, int(SendDlgItemMessage(IDC_PROPLIST, LB_GETCURSEL)), &pval))
        return;
    if (PROP_TYPE(pval->ulPropTag) != PT_BINARY) {
        MAPIFreeBuffer(pval);
        return;
    }

    IMAPIProp* pObj = nullptr;
    ULONG ulObjType = 0;
    IMAPISession* pSession = theApp.GetMAPISession();
    HRESULT hr = pSession
        ? pSession->OpenEntry(pval->Value.bin.cb, reinterpret_cast<LPENTRYID>(pval->Value.bin.lpb), nullptr,
            0, &ulObjType, reinterpret_cast<LPUNKNOWN*>(&pObj))
        : MAPI_E_NOT_INITIALIZED;
    MAPIFreeBuffer(pval);
    if (FAILED(hr)) {
        TraceMapiResult("OpenEntry", hr);
        AfxMessageBox("MAPI could not open selected item.", MB_ICONSTOP);
        return;
    }

    CPropertiesDlg dlg(nullptr);
    dlg.m_pObj = pObj;
    dlg.DoModal();
    pObj->Release();
}
