// The Save Attachments dialog (listing, Save, Save All, the streams it copies through and the safe
// writing of the target file) and the message view's Insert File and Save Attachments commands.
#include "message/ATTCHDLG.h"

#include "mapisupport/MAPIERR.h"
#include "mapisupport/OBJMGR.h"
#include "mapisupport/UTILS.h"
#include "message/MSGVW.h"
#include "resource.h"
#include "streams/STREAM.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CAttachSaveDialog, CFileDialog)

BEGIN_MESSAGE_MAP(CAttachSaveDialog, CFileDialog)
ON_LBN_SELCHANGE(IDC_ATTACHLIST, OnSelchangeAttachList)
ON_BN_CLICKED(IDC_SAVEALL, OnSaveAll)
END_MESSAGE_MAP()

namespace {

// The columns read from each attachment, in this order.
SizedSPropTagArray(3, s_tagaAttach) = { 3, { PR_ATTACH_FILENAME, PR_ATTACH_METHOD, PR_ATTACH_PATHNAME } };
SizedSPropTagArray(1, s_tagaAttachNum) = { 1, { PR_ATTACH_NUM } };

CString FolderOf(const CString& strPath)
{
    const int iSlash = strPath.ReverseFind('/');
    if (iSlash < 0)
        return CString(".");
    return iSlash == 0 ? CString("/") : strPath.Left(iSlash);
}

// A stream with no data, for an attachment that has none: an empty file that is gone from its
// folder as soon as it is open.
HRESULT OpenEmptyStream(LPSTREAM* ppstm)
{
    char szFolder[MAX_PATH] = {};
    char szFile[MAX_PATH] = {};
    if (!::GetTempPath(sizeof szFolder, szFolder) || !::GetTempFileName(szFolder, "att", 0, szFile))
        return STG_E_ACCESSDENIED;
    HRESULT hr = OpenFileStream(szFile, STGM_READ, ppstm);
    ::unlink(szFile);
    return hr;
}

// A new empty file in strFolder with a name no one else has, made with the usual permissions (the
// process's umask applies). out strTemp: its path.
HRESULT CreateTempFileIn(const CString& strFolder, CString& strTemp)
{
    static std::mt19937 s_rng { std::random_device {}() };
    for (int i = 0; i < 100; ++i) {
        strTemp.Format("%s/.telvane-%08x.part", static_cast<LPCSTR>(strFolder), unsigned(s_rng()));
        int fd = ::open(strTemp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            ::close(fd);
            return S_OK;
        }
        if (errno != EEXIST)
            break;
    }
    strTemp.Empty();
    return STG_E_ACCESSDENIED;
}

// Puts the complete file strTemp in the place of strPath: over an existing file only when
// fReplace, otherwise only while nothing is there (a file that appeared since the user was asked
// is left alone).
HRESULT MoveIntoPlace(const CString& strTemp, const CString& strPath, bool fReplace)
{
    if (fReplace)
        return ::rename(strTemp, strPath) == 0 ? S_OK : STG_E_ACCESSDENIED;
    if (::renameat2(AT_FDCWD, strTemp, AT_FDCWD, strPath, RENAME_NOREPLACE) == 0)
        return S_OK;
    if (errno == EEXIST)
        return STG_E_FILEALREADYEXISTS;
    if (errno != EINVAL && errno != ENOSYS)
        return STG_E_ACCESSDENIED;
    // A file system without an exclusive rename: a link, which also refuses an existing name.
    if (::link(strTemp, strPath) == 0) {
        ::unlink(strTemp);
        return S_OK;
    }
    return errno == EEXIST ? STG_E_FILEALREADYEXISTS : STG_E_ACCESSDENIED;
}

// Waits until the file's data is on the disk, so that the name never points at a file that a crash
// would leave empty.
bool SyncFile(const CString& strPath, int nFlags)
{
    int fd = ::open(strPath, nFlags | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool fOk = ::fsync(fd) == 0;
    ::close(fd);
    return fOk;
}

} // namespace

CString SafeAttachmentFileName(LPCSTR lpszName)
{
    std::string strName(lpszName ? lpszName : "");
    const size_t iSep = strName.find_last_of("/\\");
    if (iSep != std::string::npos)
        strName.erase(0, iSep + 1);
    std::string strSafe;
    for (char ch : strName) {
        const auto uch = static_cast<unsigned char>(ch);
        if (uch >= 0x20 && uch != 0x7F)
            strSafe += ch;
    }
    if (strSafe == "." || strSafe == "..")
        strSafe.clear();
    return CString(strSafe.c_str());
}

CAttachSaveDialog::CAttachSaveDialog(IMessage* pMsg, CWnd* pParentWnd)
    : CFileDialog(FALSE, nullptr, "*.*", 0, nullptr, pParentWnd)
    , m_pMsg(pMsg)
{
}

void CAttachSaveDialog::DoDataExchange(CDataExchange* pDX)
{
    CFileDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ATTACHLIST, m_lbAttach);
}

BOOL CAttachSaveDialog::OnInitDialog()
{
    CFileDialog::OnInitDialog();
    PrepareAttachList(m_pMsg, &m_lbAttach);
    // Nothing to save: no name is offered either (the initial pattern only filters the list).
    if (m_lbAttach.GetCount() == 0)
        SetDlgItemText(edt1, "");
    OnSelchangeAttachList();
    return TRUE;
}

HRESULT CAttachSaveDialog::PrepareAttachList(IMessage* pMsg, CListBox* plb)
{
    LPMAPITABLE ptbl = nullptr;
    HRESULT hr = pMsg->GetAttachmentTable(0, &ptbl);
    if (FAILED(hr)) {
        TraceMapiResult("GetAttachmentTable", hr);
        return hr;
    }
    ULONG cRows = 0;
    hr = ptbl->GetRowCount(0, &cRows);
    if (FAILED(hr) || cRows == 0) {
        ptbl->Release();
        return hr;
    }
    hr = ptbl->SetColumns(LPSPROPTAGARRAY_OF(s_tagaAttachNum), 0);
    if (FAILED(hr)) {
        TraceMapiResult("SetColumns", hr);
        ptbl->Release();
        return hr;
    }
    CString strUntitled;
    strUntitled.LoadString(IDS_UNTITLED);
    int nUntitled = 1;
    for (ULONG i = 0; i < cRows; ++i) {
        hr = ptbl->SeekRow(BOOKMARK_BEGINNING, LONG(i), nullptr);
        if (FAILED(hr)) {
            TraceMapiResult("SeekRow", hr);
            ptbl->Release();
            return hr;
        }
        LPSRowSet prws = nullptr;
        hr = ptbl->QueryRows(1, 0, &prws);
        if (FAILED(hr)) {
            TraceMapiResult("QueryRows", hr);
            ptbl->Release();
            return hr;
        }
        // Attachments deleted since the count was taken end the list.
        if (prws->cRows == 0) {
            FreeRowSet(prws);
            break;
        }
        const SPropValue& valNum = prws->aRow[0].lpProps[0];
        ASSERT(valNum.ulPropTag == PR_ATTACH_NUM);
        if (valNum.ulPropTag != PR_ATTACH_NUM) {
            FreeRowSet(prws);
            continue;
        }
        const ULONG ulAttachNum = ULONG(valNum.Value.l);
        FreeRowSet(prws);

        LPATTACH pAttach = nullptr;
        hr = pMsg->OpenAttach(ulAttachNum, nullptr, 0, &pAttach);
        if (FAILED(hr)) {
            TraceMapiResult("OpenAttach", hr);
            ptbl->Release();
            return S_OK;
        }
        ULONG cValues = 0;
        LPSPropValue pvals = nullptr;
        hr = pAttach->GetProps(LPSPROPTAGARRAY_OF(s_tagaAttach), 0, &cValues, &pvals);
        if (FAILED(hr)) {
            TraceMapiResult("GetProps", hr);
            pAttach->Release();
            ptbl->Release();
            return hr;
        }
        ASSERT(cValues == 3);
        // Fewer values than asked for leave the method 0: the attachment is not listed.
        const LONG lMethod = cValues == 3 && pvals[1].ulPropTag == PR_ATTACH_METHOD ? pvals[1].Value.l : 0;
        if (lMethod >= LONG(ATTACH_BY_VALUE) && lMethod <= LONG(ATTACH_BY_REF_ONLY)) {
            CString strRefPath;
            if (lMethod != LONG(ATTACH_BY_VALUE) && pvals[2].ulPropTag == PR_ATTACH_PATHNAME
                && pvals[2].Value.lpszA && *pvals[2].Value.lpszA)
                strRefPath = pvals[2].Value.lpszA;
            CString strName;
            if (pvals[0].ulPropTag == PR_ATTACH_FILENAME && pvals[0].Value.lpszA) {
                // CharLower knows letters beyond ASCII and never changes a text's length.
                std::string strLower(pvals[0].Value.lpszA);
                ::CharLower(strLower.data());
                strName = SafeAttachmentFileName(strLower.c_str());
            }
            if (strName.IsEmpty()) {
                strName.Format("%s.%03d", static_cast<LPCSTR>(strUntitled), nUntitled);
                ++nUntitled;
            }
            m_aAttachNum.Add(ulAttachNum);
            m_astrRefPath.Add(strRefPath);
            plb->AddString(strName);
        }
        MAPIFreeBuffer(pvals);
        pAttach->Release();
    }
    ptbl->Release();
    plb->SetCurSel(0);
    OnSelchangeAttachList();
    return S_OK;
}

void CAttachSaveDialog::OnSelchangeAttachList()
{
    const int iSel = m_lbAttach.GetCurSel();
    if (iSel == LB_ERR)
        return;
    CString strName;
    m_lbAttach.GetText(iSel, strName);
    SetDlgItemText(edt1, strName);
}

CString CAttachSaveDialog::GetFileName() const
{
    CString strName;
    GetDlgItemText(edt1, strName);
    return strName;
}

CString CAttachSaveDialog::GetPathName() const
{
    CString strFolder;
    GetDlgItemText(stc1, strFolder);
    if (strFolder.IsEmpty() || strFolder[strFolder.GetLength() - 1] != '/')
        strFolder += "/";
    return strFolder + SafeAttachmentFileName(GetFileName());
}

HRESULT CAttachSaveDialog::OpenAttachmentStream(ULONG ulAttachNum, LPSTREAM* ppstm)
{
    *ppstm = nullptr;
    LPATTACH pAttach = nullptr;
    HRESULT hr = m_pMsg->OpenAttach(ulAttachNum, nullptr, 0, &pAttach);
    if (FAILED(hr)) {
        TraceMapiResult("OpenAttach", hr);
        return hr;
    }
    LPSTREAM pstm = nullptr;
    hr = pAttach->OpenProperty(
        PR_ATTACH_DATA_BIN, &IID_IStream, STGM_READ, 0, reinterpret_cast<LPUNKNOWN*>(&pstm));
    if (hr == MAPI_E_NOT_FOUND) {
        pAttach->Release();
        return OpenEmptyStream(ppstm);
    }
    if (FAILED(hr)) {
        TraceMapiResult("OpenProperty", hr);
        pAttach->Release();
        return hr;
    }
    // The stream keeps its attachment until it is released.
    MakeIndependentObject(pstm, pAttach, __FILE__, __LINE__);
    pAttach->Release();
    *ppstm = pstm;
    return S_OK;
}

HRESULT CAttachSaveDialog::SaveStreamToFile(LPSTREAM pstmAttach, const CString& str)
{
    bool fReplace = false;
    mode_t modeKept = 0;
    struct stat st { };
    if (::lstat(str, &st) == 0) {
        // Only a file (or a link, which is replaced, not followed) can be replaced.
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            return STG_E_ACCESSDENIED;
        CString strPrompt;
        AfxFormatString1(strPrompt, IDS_REPLACEFILE, str);
        if (AfxMessageBox(strPrompt, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return STG_E_FILEALREADYEXISTS;
        fReplace = true;
        if (S_ISREG(st.st_mode))
            modeKept = st.st_mode & 0777;
    }

    const CString strFolder = FolderOf(str);
    CString strTemp;
    HRESULT hr = CreateTempFileIn(strFolder, strTemp);
    if (FAILED(hr))
        return hr;
    LPSTREAM pstmFile = nullptr;
    hr = OpenFileStream(strTemp, STGM_CREATE | STGM_WRITE, &pstmFile);
    if (SUCCEEDED(hr)) {
        ULARGE_INTEGER uliSize {};
        LARGE_INTEGER liZero {};
        hr = pstmAttach->Seek(liZero, STREAM_SEEK_END, &uliSize);
        if (SUCCEEDED(hr))
            hr = pstmAttach->Seek(liZero, STREAM_SEEK_SET, nullptr);
        if (SUCCEEDED(hr)) {
            ULARGE_INTEGER uliRead {}, uliWritten {};
            hr = pstmAttach->CopyTo(pstmFile, uliSize, &uliRead, &uliWritten);
            // Only all of the data makes the file.
            if (SUCCEEDED(hr)
                && (uliRead.QuadPart != uliSize.QuadPart || uliWritten.QuadPart != uliSize.QuadPart))
                hr = STG_E_WRITEFAULT;
        }
        pstmFile->Release();
    }
    if (SUCCEEDED(hr) && !SyncFile(strTemp, O_RDONLY))
        hr = STG_E_WRITEFAULT;
    if (SUCCEEDED(hr) && modeKept && ::chmod(strTemp, modeKept) != 0)
        hr = STG_E_ACCESSDENIED;
    if (SUCCEEDED(hr))
        hr = MoveIntoPlace(strTemp, str, fReplace);
    if (FAILED(hr)) {
        ::unlink(strTemp);
        return hr;
    }
    SyncFile(strFolder, O_RDONLY | O_DIRECTORY);
    return S_OK;
}

void CAttachSaveDialog::OnOK()
{
    const int iSel = m_lbAttach.GetCurSel();
    if (iSel == LB_ERR)
        return;
    const CString strPath = GetPathName();
    const ULONG ulAttachNum = m_aAttachNum[iSel];
    const CString strRefPath = m_astrRefPath[iSel];

    LPSTREAM pstm = nullptr;
    HRESULT hr = strRefPath.IsEmpty() ? OpenAttachmentStream(ulAttachNum, &pstm)
                                      : OpenFileStream(strRefPath, STGM_READ, &pstm);
    if (FAILED(hr)) {
        AfxMessageBox(IDS_SAVEATTACHFAILED, MB_ICONSTOP);
        return;
    }
    hr = SaveStreamToFile(pstm, strPath);
    SafeReleaseObject(pstm);
    if (FAILED(hr))
        AfxMessageBox(IDS_SAVEATTACHFAILED, MB_ICONSTOP);
}

void CAttachSaveDialog::OnSaveAll()
{
    const int iSel = m_lbAttach.GetCurSel();
    for (int i = 0; i < m_lbAttach.GetCount(); ++i) {
        m_lbAttach.SetCurSel(i);
        OnSelchangeAttachList();
        OnOK();
    }
    if (iSel != LB_ERR) {
        m_lbAttach.SetCurSel(iSel);
        // The name shown belongs to the selected attachment again, so that Save saves that one.
        OnSelchangeAttachList();
    }
}

void CAttachSaveDialog::AssertValid() const
{
    CFileDialog::AssertValid();
    ASSERT(m_aAttachNum.GetSize() == m_astrRefPath.GetSize());
    ASSERT(!m_lbAttach.m_hWnd || m_lbAttach.GetCount() == m_aAttachNum.GetSize());
}

void CAttachSaveDialog::Dump(CDumpContext& dc) const
{
    CFileDialog::Dump(dc);
    dc << "\nm_pMsg = " << static_cast<const void*>(m_pMsg)
       << "\nattachments listed = " << m_aAttachNum.GetSize();
    for (int i = 0; i < m_aAttachNum.GetSize(); ++i) {
        dc << "\n  " << m_aAttachNum[i];
        if (!m_astrRefPath[i].IsEmpty())
            dc << " from " << static_cast<LPCSTR>(m_astrRefPath[i]);
    }
    dc << "\n";
}

// ---- The message view's attachment commands ----

void CMessageView::OnInsertFile()
{
    if (!HasMessage())
        return;
    CString strFilter;
    strFilter.LoadString(IDS_ALLFILESFILTER);
    CString strTitle;
    strTitle.LoadString(IDS_INSERTFILE);
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, strFilter, this);
    dlg.m_ofn.lpstrTitle = strTitle;
    if (dlg.DoModal() != IDOK)
        return;
    // Any length the system allows; the conversions are the identity on UTF-8 but keep the form of
    // the program's other file-name handling.
    std::string strPath(static_cast<LPCSTR>(dlg.GetPathName()));
    ::AnsiToOem(strPath.data(), strPath.data());
    if (::access(strPath.c_str(), R_OK) != 0) {
        CString strFormat;
        strFormat.LoadString(IDS_CANNOTOPENFILE);
        CString strMessage;
        strMessage.Format(strFormat, strPath.c_str());
        AfxMessageBox(strMessage, MB_ICONSTOP);
        return;
    }
    ::OemToAnsi(strPath.data(), strPath.data());
    ULONG ulAttachNum = 0;
    if (FAILED(AttachFile(strPath.c_str(), &ulAttachNum))) {
        AfxMessageBox(IDS_ATTACHFAILED, MB_ICONSTOP);
        return;
    }
    // The message keeps the attachment only once it is saved: closing now asks to save.
    GetDocument()->SetModifiedFlag();
}

HRESULT CMessageView::AttachFile(LPCSTR lpsz, ULONG* lpulAttachNum)
{
    IMessage* pMsg = GetDocument()->m_pMsg;
    LPATTACH pAttach = nullptr;
    HRESULT hr = pMsg->CreateAttach(nullptr, 0, lpulAttachNum, &pAttach);
    if (FAILED(hr)) {
        TraceMapiResult("CreateAttach", hr);
        return hr;
    }
    LPCSTR lpszSlash = std::strrchr(lpsz, '/');
    SPropValue vals[4] {};
    vals[0].ulPropTag = PR_ATTACH_METHOD;
    vals[0].Value.l = LONG(ATTACH_BY_REF_RESOLVE);
    vals[1].ulPropTag = PR_RENDERING_POSITION;
    vals[1].Value.l = -1;
    vals[2].ulPropTag = PR_ATTACH_PATHNAME;
    vals[2].Value.lpszA = const_cast<LPSTR>(lpsz);
    vals[3].ulPropTag = PR_ATTACH_FILENAME;
    vals[3].Value.lpszA = const_cast<LPSTR>(lpszSlash ? lpszSlash + 1 : lpsz);
    LPSPropProblemArray pProblems = nullptr;
    hr = pAttach->SetProps(4, vals, &pProblems);
    // A value the attachment refused is as much a failure as the call's own.
    if (SUCCEEDED(hr) && pProblems && pProblems->cProblem > 0)
        hr = pProblems->aProblem[0].scode;
    MAPIFreeBuffer(pProblems);
    if (FAILED(hr)) {
        TraceMapiResult("SetProps", hr);
        pAttach->Release();
        return hr;
    }
    hr = pAttach->SaveChanges(0);
    if (FAILED(hr)) {
        TraceMapiResult("SaveChanges", hr);
        pAttach->Release();
        return hr;
    }
    pAttach->Release();
    return S_OK;
}

void CMessageView::OnMessageSaveAttach()
{
    if (!HasMessage())
        return;
    CAttachSaveDialog dlg(GetDocument()->m_pMsg, this);
    CString strTitle;
    strTitle.LoadString(IDS_SAVEATTACHMENTS);
    dlg.m_ofn.lpstrTitle = strTitle;
    dlg.m_ofn.Flags |= OFN_ENABLETEMPLATE;
    dlg.m_ofn.hInstance = AfxGetResourceHandle();
    dlg.m_ofn.lpTemplateName = MAKEINTRESOURCE(IDD_ATTACHSAVE);
    dlg.DoModal();
}

BOOL CMessageView::LoadFileAttachment(ULONG, ULONG)
{
    return TRUE;
}

BOOL CMessageView::LoadOleAttachment(ULONG, ULONG)
{
    return TRUE;
}
