// Tests of the classic file dialog through CFileDialog: the program's Save Attachments template
// with its own list and button handled by a derived class, the lists, filters, folders and typed
// names of the standard dialog, and the prompts that guard missing and existing files.
#include "DocFrameTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Reads a list box by default; for a combo box pass CB_GETCOUNT and CB_GETLBTEXT. An empty list,
// or an error count of -1, gives an empty result because the loop does not run.
Strings ListItems(HWND hDlg, int nID, UINT getCount = LB_GETCOUNT, UINT getText = LB_GETTEXT)
{
    Strings items;
    const int n = int(::SendDlgItemMessage(hDlg, nID, getCount, 0, 0));
    for (int i = 0; i < n; ++i) {
        char text[512] = {};
        ::SendDlgItemMessage(hDlg, nID, getText, WPARAM(i), reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

// Longer texts are cut to 1023 characters. The zeroed buffer gives an empty string for a control
// without text.
std::string ItemText(HWND hDlg, int nID)
{
    char text[1024] = {};
    ::GetDlgItemText(hDlg, nID, text, sizeof text);
    return text;
}

// Sends the click notification rather than posting it, so the handler has finished, with any
// message box it raised, when this returns.
void Press(HWND hDlg, int nID)
{
    ::SendMessage(
        hDlg, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(hDlg, nID)));
}

// Selects the item first, because a double-click handler works on the current selection and the
// notification carries no index. A missing item fails the test, but the ASSERT returns only from
// this helper and the caller's steps go on.
void DoubleClick(HWND hDlg, int nList, const char* item)
{
    const int at = int(
        ::SendDlgItemMessage(hDlg, nList, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(item)));
    ASSERT_GE(at, 0) << item;
    ::SendDlgItemMessage(hDlg, nList, LB_SETCURSEL, WPARAM(at), 0);
    ::SendMessage(
        hDlg, WM_COMMAND, MAKEWPARAM(nList, LBN_DBLCLK), reinterpret_cast<LPARAM>(::GetDlgItem(hDlg, nList)));
}

// Replaces the whole file name field and does not act on it. The text takes effect with the next
// OK.
void Type(HWND hDlg, const std::string& text)
{
    ::SetDlgItemText(hDlg, edt1, text.c_str());
}

// The program's Save Attachments form: the Save As dialog on template 1536 with a list of
// attachments (1065) filled in OnInitDialog and a Save All button (1039).
class CAttachmentsDialog : public CFileDialog {
public:
    // m_ofn holds plain pointers, so the folder is first copied into m_dir, which lives as long as
    // the dialog object. A pointer into a temporary string would dangle by the time DoModal reads
    // it.
    CAttachmentsDialog(const QString& dir, CWnd* pParent)
        : CFileDialog(FALSE, nullptr, "*.*", 0, nullptr, pParent)
        , m_dir(dir.toStdString())
    {
        // This flag makes the dialog use hInstance and lpTemplateName. All of these fields have to
        // be filled in before DoModal.
        m_ofn.Flags |= OFN_ENABLETEMPLATE;
        m_ofn.hInstance = AfxGetResourceHandle();
        m_ofn.lpTemplateName = MAKEINTRESOURCE(IDD_ATTACHSAVE);
        m_ofn.lpstrInitialDir = m_dir.c_str();
        m_ofn.lpstrTitle = "Save Attachments";
    }
    // DDX_Control ties m_lbAttach to the template's list box on the first exchange, which the base
    // OnInitDialog sets off.
    void DoDataExchange(CDataExchange* pDX) override
    {
        CFileDialog::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_ATTACHLIST, m_lbAttach);
    }
    BOOL OnInitDialog() override
    {
        // The base call must come first: until its data exchange has run, m_lbAttach has no window
        // to add strings to.
        CFileDialog::OnInitDialog();
        m_lbAttach.AddString("letter.txt");
        m_lbAttach.AddString("photo.png");
        return TRUE;
    }
    // Saving keeps the dialog open unless the test asks to end it.
    void OnOK() override
    {
        // Noted while the dialog is still open, so the list holds one path for each accepted OK,
        // including those that do not end the dialog.
        m_okPaths.push_back(std::string(GetPathName()));
        // Only the base OnOK closes the dialog. Skipping it keeps the window up for another
        // attachment.
        if (m_bEndOnOK)
            CFileDialog::OnOK();
    }
    afx_msg void OnSaveAll() { ++m_nSaveAll; }
    // Copies the picked attachment's name into the file name field, so the next OK saves under
    // that name.
    afx_msg void OnSelchangeAttachList()
    {
        CString name;
        m_lbAttach.GetText(m_lbAttach.GetCurSel(), name);
        SetDlgItemText(edt1, name);
    }

    CListBox m_lbAttach;
    Strings m_okPaths;
    BOOL m_bEndOnOK = FALSE;
    int m_nSaveAll = 0;
    std::string m_dir;

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CAttachmentsDialog, CFileDialog)
ON_BN_CLICKED(IDC_SAVEALL, OnSaveAll)
ON_LBN_SELCHANGE(IDC_ATTACHLIST, OnSelchangeAttachList)
END_MESSAGE_MAP()

class FileDialogTest : public DocFrameTest {
protected:
    void SetUp() override
    {
        DocFrameTest::SetUp();
        ASSERT_TRUE(m_tmp.isValid());
        // Cleaned so that it can be compared as text with the paths that the dialog reports.
        m_dir = QDir::cleanPath(m_tmp.path());
        // Each name serves a check: two .txt files and a .md file for the filters, a dot file that
        // must stay hidden, and a file in a subfolder for relative paths.
        for (const char* name : { "alpha.txt", "beta.txt", "notes.md", ".secret", "sub/inner.txt" }) {
            // QFile does not create folders, so "sub" must exist before sub/inner.txt is opened.
            // For the other names the folder is already there.
            QDir().mkpath(QFileInfo(m_dir + "/" + name).path());
            QFile f(m_dir + "/" + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        QDir().mkpath(m_dir + "/sub/deeper");
    }
    // Runs steps on the file dialog once it is up, then answers message boxes with answers in order.
    void Drive(std::function<void(HWND)> steps, std::vector<int> answers = {})
    {
        // Shared because the hook is called once for each box and may be copied. All copies then
        // use up the same list of answers.
        auto pending = std::make_shared<std::vector<int>>(std::move(answers));
        // The first window reported is taken for the file dialog, and other windows after it for
        // message boxes. A test that shows a second file dialog must set m_hDlg back to null
        // first, or that dialog would be answered like a box.
        tlv::win::SetModalHook([this, steps, pending](HWND hwnd) {
            if (m_hDlg && hwnd != m_hDlg) { // a message box over the file dialog
                ++m_nBoxes;
                // Once the answers are used up, further boxes get IDCANCEL.
                int id = pending->empty() ? IDCANCEL : pending->front();
                if (!pending->empty())
                    pending->erase(pending->begin());
                // A box without that button (an unexpected one) is still closed, so nothing blocks.
                if (!tlv::win::PressMessageBoxButton(hwnd, id))
                    tlv::win::PressMessageBoxButton(hwnd, IDOK);
                return;
            }
            // Stored before the steps run, because they can raise message boxes that enter this
            // hook again while the steps are still in progress.
            m_hDlg = hwnd;
            steps(hwnd);
        });
    }
    std::string Path(const char* name) const { return (m_dir + "/" + name).toStdString(); }

    // Removes the folder and the files in it when the fixture is destroyed.
    QTemporaryDir m_tmp;
    QString m_dir;
    HWND m_hDlg = nullptr;
    int m_nBoxes = 0;
};

TEST_F(FileDialogTest, AProgramTemplateAddsControlsThatTheDerivedClassHandles)
{
    CAttachmentsDialog dlg(m_dir, m_pMain);
    const std::string typed = Path("saved-letter.txt");
    bool bStayedOpen = false;
    // The steps run inside DoModal, so the locals they capture by reference are still alive.
    // Results that outlast the window, such as bStayedOpen, are checked after it.
    Drive([&](HWND hDlg) {
        char title[64] = {};
        ::GetWindowText(hDlg, title, sizeof title);
        EXPECT_STREQ(title, "Save Attachments");
        // The list the derived class filled, beside the standard controls of the template.
        EXPECT_EQ(ListItems(hDlg, IDC_ATTACHLIST), (Strings { "letter.txt", "photo.png" }));
        EXPECT_EQ(ItemText(hDlg, stc1), m_dir.toStdString());
        // The "*.*" pattern lists files only: the folder "sub" and the hidden ".secret" are left
        // out.
        EXPECT_EQ(ListItems(hDlg, lst1), (Strings { "alpha.txt", "beta.txt", "notes.md" }));
        EXPECT_EQ(ItemText(hDlg, edt1), "*.*");

        Press(hDlg, IDC_SAVEALL);
        ::SendDlgItemMessage(hDlg, IDC_ATTACHLIST, LB_SETCURSEL, 1, 0);
        ::SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(IDC_ATTACHLIST, LBN_SELCHANGE),
            reinterpret_cast<LPARAM>(::GetDlgItem(hDlg, IDC_ATTACHLIST)));
        // Setting a selection by message raises no LBN_SELCHANGE, so the notification was sent by
        // hand. Index 1 is "photo.png", which the derived handler copied into the field.
        EXPECT_EQ(ItemText(hDlg, edt1), "photo.png");

        // The derived OnOK saves and keeps the dialog open...
        Press(hDlg, IDOK);
        bStayedOpen = ::IsWindow(hDlg);
        // ...until it hands over to the file dialog's own OK.
        Type(hDlg, typed);
        // Has to be set before the press, since OnOK reads it to decide whether to close.
        dlg.m_bEndOnOK = TRUE;
        Press(hDlg, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(bStayedOpen);
    EXPECT_EQ(dlg.m_nSaveAll, 1);
    // One entry for each OK: the bare name "photo.png" was joined to the shown folder, while the
    // typed absolute path was taken as it stood.
    EXPECT_EQ(dlg.m_okPaths, (Strings { Path("photo.png"), typed }));
    EXPECT_EQ(std::string(dlg.GetPathName()), typed);
    EXPECT_EQ(std::string(dlg.GetFileName()), "saved-letter.txt");
    EXPECT_EQ(std::string(dlg.GetFileExt()), "txt");
    EXPECT_EQ(std::string(dlg.GetFileTitle()), "saved-letter");
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(FileDialogTest, FiltersFoldersAndListsWorkAsUsersExpect)
{
    // The filter text holds pairs of description and pattern split by bars and ended by a double
    // bar, so the two pairs here give two entries in cmb1.
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
        "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||", m_pMain);
    // A named string, because lpstrInitialDir only points at its characters and must stay valid
    // until DoModal returns.
    const std::string dir = m_dir.toStdString();
    dlg.m_ofn.lpstrInitialDir = dir.c_str();
    Drive([&](HWND hDlg) {
        // OFN_HIDEREADONLY hides the read-only check box, chx1.
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(hDlg, chx1)));
        EXPECT_EQ(ListItems(hDlg, cmb1, CB_GETCOUNT, CB_GETLBTEXT),
            (Strings { "Text Files (*.txt)", "All Files (*.*)" }));
        EXPECT_EQ(ListItems(hDlg, lst1), (Strings { "alpha.txt", "beta.txt" }));
        EXPECT_EQ(ListItems(hDlg, lst2), (Strings { "[..]", "[sub]" }));

        // Another file type shows every file but the hidden one.
        ::SendDlgItemMessage(hDlg, cmb1, CB_SETCURSEL, 1, 0);
        ::SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE),
            reinterpret_cast<LPARAM>(::GetDlgItem(hDlg, cmb1)));
        EXPECT_EQ(ListItems(hDlg, lst1), (Strings { "alpha.txt", "beta.txt", "notes.md" }));
        EXPECT_EQ(ItemText(hDlg, edt1), "*.*");

        // A typed pattern filters the list; the dialog stays.
        Type(hDlg, "*.MD");
        Press(hDlg, IDOK);
        // The pattern was typed as "*.MD" and still finds "notes.md", so matching ignores case.
        EXPECT_EQ(ListItems(hDlg, lst1), (Strings { "notes.md" }));

        // A typed folder opens it; the directory list goes down and back up.
        Type(hDlg, "sub");
        Press(hDlg, IDOK);
        EXPECT_EQ(ItemText(hDlg, stc1), dir + "/sub");
        EXPECT_EQ(ListItems(hDlg, lst2), (Strings { "[..]", "[deeper]" }));
        DoubleClick(hDlg, lst2, "[deeper]");
        EXPECT_EQ(ItemText(hDlg, stc1), dir + "/sub/deeper");
        DoubleClick(hDlg, lst2, "[..]");
        // Two steps up undo two steps down: from sub/deeper to sub, then to the test folder.
        DoubleClick(hDlg, lst2, "[..]");
        EXPECT_EQ(ItemText(hDlg, stc1), dir);

        // The places list holds the root and the home folder; a double-clicked file is chosen.
        const Strings places = ListItems(hDlg, cmb2, CB_GETCOUNT, CB_GETLBTEXT);
        EXPECT_NE(std::find(places.begin(), places.end(), "/"), places.end());
        EXPECT_NE(std::find(places.begin(), places.end(), QDir::homePath().toStdString()), places.end());
        ::SendDlgItemMessage(hDlg, cmb1, CB_SETCURSEL, 0, 0);
        ::SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE),
            reinterpret_cast<LPARAM>(::GetDlgItem(hDlg, cmb1)));
        // The file type was just set back to the first entry, so "beta.txt" is in the list again
        // and the dialog ends with that filter chosen.
        DoubleClick(hDlg, lst1, "beta.txt");
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(std::string(dlg.GetPathName()), Path("beta.txt"));
    // Filter indexes count from 1, so the first entry of cmb1 at position 0 is reported as 1.
    EXPECT_EQ(dlg.m_ofn.nFilterIndex, 1u);
    EXPECT_EQ(m_nBoxes, 0);
}

TEST_F(FileDialogTest, TypedNamesResolveAgainstTheShownFolder)
{
    struct Case {
        const char* name;
        std::string typed;
        std::string expected;
    };
    const QString home = QDir::homePath();
    // The "~/fresh.txt" case needs the home folder to exist; the file itself is not created.
    QDir().mkpath(home);
    const Case cases[] = {
        { "a plain name", "beta.txt", Path("beta.txt") },
        { "a relative path", "sub/inner.txt", Path("sub/inner.txt") },
        { "an absolute path", Path("notes.md"), Path("notes.md") },
        { "the home folder", "~/fresh.txt", (home + "/fresh.txt").toStdString() },
        { "the default extension", "report", Path("report.txt") },
        { "dots cleaned away", "sub/../alpha.txt", Path("alpha.txt") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lets the hook take this round's window for the file dialog instead of for a message box
        // over the previous one.
        m_hDlg = nullptr;
        // The "txt" extension is added only to a name without one: "report" becomes "report.txt",
        // but "notes.md" stays. Neither must-exist nor overwrite prompting is asked for, so
        // missing and existing names both end the dialog without a box.
        CFileDialog dlg(FALSE, "txt", nullptr, OFN_HIDEREADONLY, "All Files (*.*) | *.* ||", m_pMain);
        const std::string dir = m_dir.toStdString();
        dlg.m_ofn.lpstrInitialDir = dir.c_str();
        Drive([&](HWND hDlg) {
            Type(hDlg, c.typed);
            Press(hDlg, IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(std::string(dlg.GetPathName()), c.expected);
    }
}

TEST_F(FileDialogTest, PromptsGuardMissingAndExistingFiles)
{
    const std::string dir = m_dir.toStdString();
    {
        // Open: a missing file is refused with a message; the dialog stays until Cancel.
        CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, nullptr, m_pMain);
        dlg.m_ofn.lpstrInitialDir = dir.c_str();
        Drive(
            [&](HWND hDlg) {
                Type(hDlg, "missing.txt");
                // The message box comes up and is answered inside this press, so the next check
                // already sees the dialog after the refusal.
                Press(hDlg, IDOK);
                EXPECT_TRUE(::IsWindow(hDlg));
                // Needed to end the run: the refused name leaves the dialog open and DoModal would
                // not return.
                Press(hDlg, IDCANCEL);
            },
            { IDOK });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(m_nBoxes, 1);
    }
    {
        // Save As: replacing a file is asked; No keeps the dialog, Yes ends it.
        m_hDlg = nullptr;
        // The count belongs to the fixture and still holds the box of the first part.
        m_nBoxes = 0;
        CFileDialog dlg(FALSE, nullptr, nullptr, OFN_OVERWRITEPROMPT, nullptr, m_pMain);
        dlg.m_ofn.lpstrInitialDir = dir.c_str();
        Drive(
            [&](HWND hDlg) {
                Type(hDlg, "alpha.txt");
                // The first press is answered with IDNO and keeps the dialog. The second, with the
                // name still in the field, gets IDYES and ends it, which makes two boxes.
                Press(hDlg, IDOK);
                EXPECT_TRUE(::IsWindow(hDlg));
                Press(hDlg, IDOK);
            },
            { IDNO, IDYES });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(m_nBoxes, 2);
        EXPECT_EQ(std::string(dlg.GetPathName()), Path("alpha.txt"));
    }
}

TEST_F(FileDialogTest, SeveralFilesCanBeChosenAtOnce)
{
    struct Case {
        const char* name;
        Strings select; // picked in the list; none: typed
        Strings expected;
    };
    const Case cases[] = {
        { "two picked", { "alpha.txt", "notes.md" }, { Path("alpha.txt"), Path("notes.md") } },
        { "one typed", {}, { Path("beta.txt") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_hDlg = nullptr;
        CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, nullptr, m_pMain);
        const std::string dir = m_dir.toStdString();
        dlg.m_ofn.lpstrInitialDir = dir.c_str();
        std::string shown;
        Drive([&](HWND hDlg) {
            for (const std::string& item : c.select) {
                // A multiple-selection list marks items one by one with LB_SETSEL, so the earlier
                // picks stay selected. The search from -1 covers the whole list.
                const int at = int(::SendDlgItemMessage(
                    hDlg, lst1, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(item.c_str())));
                ::SendDlgItemMessage(hDlg, lst1, LB_SETSEL, TRUE, at);
            }
            if (c.select.empty()) {
                Type(hDlg, "beta.txt");
            } else {
                ::SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(lst1, LBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(::GetDlgItem(hDlg, lst1)));
                // Read before OK, because the field is gone once the dialog closes. Picked names
                // appear separated by spaces.
                shown = ItemText(hDlg, edt1);
            }
            Press(hDlg, IDOK);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        if (!c.select.empty()) {
            EXPECT_EQ(shown, "alpha.txt notes.md");
        }
        Strings paths;
        // GetNextPathName moves pos on and sets it to null after the last file, which ends the
        // loop. A single chosen file goes through the same loop once.
        for (POSITION pos = dlg.GetStartPosition(); pos;)
            paths.push_back(std::string(dlg.GetNextPathName(pos)));
        EXPECT_EQ(paths, c.expected);
    }
}

TEST_F(FileDialogTest, FileOpenOpensTheDocumentChosen)
{
    const std::string dir = m_dir.toStdString();
    Drive([&](HWND hDlg) {
        Type(hDlg, dir + "/notes.md");
        Press(hDlg, IDOK);
    });
    // Runs the whole dialog, including the steps given to Drive, and returns after the chosen file
    // was opened.
    m_app->OnFileOpen();
    // The document is looked for under the letters template, the first of the two that the fixture
    // registers.
    POSITION pos = m_pLetters->GetFirstDocPosition();
    ASSERT_NE(pos, nullptr);
    auto* pDoc = static_cast<CLetterDoc*>(m_pLetters->GetNextDoc(pos));
    // The template opened a document from a name (the name itself is the test document's to keep).
    EXPECT_NE(pDoc->m_pOpenedWith, nullptr);
    // GetNextDoc leaves the position null when no document follows, so exactly one was opened.
    EXPECT_EQ(pos, nullptr);

    // Cancel opens nothing.
    m_hDlg = nullptr;
    Drive([&](HWND hDlg) { Press(hDlg, IDCANCEL); });
    m_app->OnFileOpen();
    int nDocs = 0;
    for (pos = m_pLetters->GetFirstDocPosition(); pos; m_pLetters->GetNextDoc(pos))
        ++nDocs;
    // Still the one document from the first run.
    EXPECT_EQ(nDocs, 1);
}

TEST_F(FileDialogTest, ATooSmallBufferFailsWithTheLengthNeeded)
{
    // Eight bytes cannot hold the full path of the chosen file, which forces the error.
    char small[8] = {};
    OPENFILENAME ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = small;
    ofn.nMaxFile = sizeof small;
    const std::string dir = m_dir.toStdString();
    ofn.lpstrInitialDir = dir.c_str();
    Drive([&](HWND hDlg) {
        Type(hDlg, "beta.txt");
        Press(hDlg, IDOK);
    });
    EXPECT_FALSE(::GetOpenFileName(&ofn));
    // GetOpenFileName also returns FALSE on Cancel; the extended error tells this failure from
    // that.
    EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
    WORD needed = 0;
    // On this error the first two bytes of the buffer hold the size needed instead of a name. They
    // are copied out because a char array need not be aligned for a WORD.
    std::memcpy(&needed, small, sizeof needed);
    // The size includes the terminating null: a path such as "/tmp/x/beta.txt" has 15 characters
    // and needs 16.
    EXPECT_EQ(needed, Path("beta.txt").size() + 1);
}

} // namespace
