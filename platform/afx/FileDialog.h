// CFileDialog: the windowing layer's classic Open and Save As dialogs. The filter is written
// "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||". A program template (OFN_ENABLETEMPLATE with
// m_ofn.hInstance and m_ofn.lpTemplateName) replaces the standard one and may add controls; a derived
// class handles them through its message map and may override OnInitDialog, DoDataExchange and OnOK.
#pragma once

#include "afx/CommonDialog.h"
#include "afx/Position.h"
#include "afx/String.h"

#include <string>

class CFileDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // bOpenFileDialog: the Open form, else Save As. lpszDefExt: appended to names typed without an
    // extension. lpszFileName: the initial name (a pattern such as "*.*" filters the list).
    explicit CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
        DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
        CWnd* pParentWnd = nullptr);

    // Runs the dialog with this object attached to it; IDOK when a file was chosen, else IDCANCEL.
    int DoModal() override;

    // The chosen file: while the dialog runs, what its controls show (the typed name resolved
    // against the shown folder); afterwards what it returned.
    CString GetPathName() const;
    CString GetFileName() const; // the name without the folder
    CString GetFileExt() const; // after the name's last dot; empty without one
    CString GetFileTitle() const; // the name without its extension
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }
    // The files chosen with OFN_ALLOWMULTISELECT (one or several), in order: start, then take
    // each full path; pos becomes null after the last.
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

    OPENFILENAME m_ofn {};

protected:
    // The dialog's OK processing (a typed folder opens, a pattern filters, a valid file ends it).
    // A derived class that overrides OnOK calls this to end the dialog with the file chosen.
    void OnOK() override;

    BOOL m_bOpenFileDialog = TRUE;

private:
    static UINT_PTR CALLBACK HookProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

    std::string m_strFilter; // the filter with '\0' for '|'
    CString m_strDefExt;
    char m_szFileName[1024] = {};
    char m_szFileTitle[256] = {};
};
