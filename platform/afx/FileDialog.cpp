// CFileDialog over the windowing layer's GetOpenFileName and GetSaveFileName, with the object
// attached to the dialog window so that its message map and overrides take part.
#include "afx/FileDialog.h"

#include "afx/detail/WndCreate_p.h"

#include <cstring>

// Fills an OPENFILENAME that points at buffers inside the object, runs the open or save call on
// it, and reads the choice back from those buffers. While the window is attached, GetPathName
// first asks the live dialog and falls back on the buffer; the name, extension and title are all
// cut from its result. Multiple selections are walked with a POSITION that is really a pointer
// into the file buffer.
IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
    LPCSTR lpszFilter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd)
    , m_bOpenFileDialog(bOpenFileDialog)
    , m_strDefExt(lpszDefExt ? lpszDefExt : "")
{
    m_ofn.lStructSize = sizeof(OPENFILENAME);
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof m_szFileName;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
    m_ofn.Flags = dwFlags;
    m_ofn.lpstrDefExt = lpszDefExt ? static_cast<LPCSTR>(m_strDefExt) : nullptr;
    // Copies at most 1023 characters. The buffer starts zeroed, so its last byte stays '\0' and a
    // longer name is cut but still terminated.
    if (lpszFileName)
        std::strncpy(m_szFileName, lpszFileName, sizeof m_szFileName - 1);
    if (lpszFilter) {
        m_strFilter = lpszFilter;
        for (char& c : m_strFilter) {
            if (c == '|')
                c = '\0';
        }
        // The list must end with an empty string: "A|*.a" becomes "A\0*.a\0\0" even without
        // closing bars.
        m_strFilter.push_back('\0');
        m_strFilter.push_back('\0');
        m_ofn.lpstrFilter = m_strFilter.c_str();
    }
}

UINT_PTR CALLBACK CFileDialog::HookProc(HWND hDlg, UINT message, WPARAM, LPARAM)
{
    // Everything but the initialisation reaches the object through its window procedure.
    if (message != WM_INITDIALOG)
        return FALSE;
    CWnd* pWnd = CWnd::FromHandlePermanent(hDlg);
    if (!pWnd || !pWnd->IsKindOf(RUNTIME_CLASS(CFileDialog)))
        return TRUE;
    return static_cast<CFileDialog*>(pWnd)->OnInitDialog();
}

int CFileDialog::DoModal()
{
    m_ofn.hwndOwner = OwnerHwnd();
    m_ofn.Flags |= OFN_ENABLEHOOK;
    m_ofn.lpfnHook = &CFileDialog::HookProc;
    m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
    m_szFileTitle[0] = '\0';
    // Must come before the call, because the dialog's window is created inside it.
    tlv::afx::detail::HookWindowCreate(this);
    const BOOL bResult = m_bOpenFileDialog ? ::GetOpenFileName(&m_ofn) : ::GetSaveFileName(&m_ofn);
    tlv::afx::detail::UnhookWindowCreate(this);
    // A handle left set would make GetPathName ask the closed dialog before it looks at m_ofn.
    if (m_hWnd)
        Detach();
    return bResult ? IDOK : IDCANCEL;
}

void CFileDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    tlv::win::FileDialogOK(m_hWnd);
}

CString CFileDialog::GetPathName() const
{
    if (m_hWnd) {
        char path[1024] = {};
        if (tlv::win::GetFileDialogPath(m_hWnd, path, sizeof path))
            return CString(path);
    }
    return CString(m_ofn.lpstrFile ? m_ofn.lpstrFile : "");
}

CString CFileDialog::GetFileName() const
{
    const CString path = GetPathName();
    const int slash = path.ReverseFind('/');
    return slash < 0 ? path : path.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    // A leading dot does not start an extension: ".profile" gives an empty string, "a.tar.gz"
    // gives "gz".
    return dot <= 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    return dot <= 0 ? name : name.Left(dot);
}

POSITION CFileDialog::GetStartPosition() const
{
    return m_ofn.lpstrFile && *m_ofn.lpstrFile ? reinterpret_cast<POSITION>(m_ofn.lpstrFile) : nullptr;
}

CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    const char* p = reinterpret_cast<const char*>(pos);
    const char* base = m_ofn.lpstrFile;
    // One file: the whole path. Several: the folder, then names, each ending in '\0'.
    const bool bSeveral = base[m_ofn.nFileOffset ? m_ofn.nFileOffset - 1 : 0] == '\0';
    if (!bSeveral) {
        pos = nullptr;
        return CString(base);
    }
    // The first call starts at the folder, so it skips to the first name. For "/tmp\0a\0b\0\0"
    // nFileOffset is 5: the calls return "/tmp/a" and "/tmp/b", and the second sets pos to null.
    if (p == base)
        p = base + m_ofn.nFileOffset;
    CString strPath(base);
    if (strPath.IsEmpty() || strPath[strPath.GetLength() - 1] != '/')
        strPath += "/";
    strPath += p;
    p += std::strlen(p) + 1;
    pos = *p ? reinterpret_cast<POSITION>(const_cast<char*>(p)) : nullptr;
    return strPath;
}
