// CAttachSaveDialog, the Save Attachments dialog of a message window: the Save As file dialog on
// template 1536 with a list of the message's attachments, saving the chosen one (or all of them)
// into the shown folder through streams. Also the message view's Insert File and Save Attachments
// commands.
#pragma once

#include "afx/Afx.h"
#include "mapi/Mapi.h"

class CAttachSaveDialog : public CFileDialog {
    DECLARE_DYNAMIC(CAttachSaveDialog)
public:
    // pMsg is borrowed (no reference is taken): it must outlive the dialog.
    CAttachSaveDialog(IMessage* pMsg, CWnd* pParentWnd);

    // Lists the attachments of pMsg in plb, in table order, with their numbers and referenced
    // source paths in the parallel arrays. Attachments by value (method 1) and by reference
    // (methods 2 to 4) are listed; others are not. The listed name is the attachment's file name
    // in lower case, made safe as a file name in the chosen folder; a missing or empty one is
    // "untitled.001", "untitled.002" ... A failing table call stops the listing with a trace
    // (what was listed stays) and gives back its status.
    HRESULT PrepareAttachList(IMessage* pMsg, CListBox* plb);
    // The target of a save: the shown folder joined with the file-name edit's text made safe, so
    // that it always names a file directly inside that folder.
    CString GetPathName() const;
    // The file-name edit's text as typed.
    CString GetFileName() const;
    // out *ppstm: a stream over attachment ulAttachNum's data (PR_ATTACH_DATA_BIN), read only and
    // at its start; the caller releases it with SafeReleaseObject, which also lets the attachment
    // go. An attachment without data gives an empty stream. On failure the status, traced.
    HRESULT OpenAttachmentStream(ULONG ulAttachNum, LPSTREAM* ppstm);
    // Copies pstmAttach (from its start to its end) into the file str. An existing file is
    // replaced only after the user says Yes (else STG_E_FILEALREADYEXISTS); the data goes to a
    // temporary file in the same folder, moved to str only when complete, so a failure never
    // leaves a partial file under that name.
    HRESULT SaveStreamToFile(LPSTREAM pstmAttach, const CString& str);

    IMessage* m_pMsg = nullptr;
    CDWordArray m_aAttachNum; // PR_ATTACH_NUM of each listed attachment
    CStringArray m_astrRefPath; // each one's source file, or empty when the data is in the message
    CListBox m_lbAttach; // "Attached &Files:", control 1065

    void AssertValid() const override;
    void Dump(CDumpContext& dc) const override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Saves the selected attachment under GetPathName; the dialog stays open (Close ends it).
    void OnOK() override;

    afx_msg void OnSelchangeAttachList();
    afx_msg void OnSaveAll();

    DECLARE_MESSAGE_MAP()
};

// The name an attachment's file name (text another person wrote) may take as a file in a chosen
// folder: what follows its last '/' or '\', without control characters; "." and ".." give an
// empty name.
CString SafeAttachmentFileName(LPCSTR lpszName);
