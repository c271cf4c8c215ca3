// Attachments against the real store through the message window: Insert File attaching by
// reference, the Save Attachments list (names, untitled entries, methods not listed), Save writing
// the exact bytes, Save All with its replace questions, names written by others kept inside the
// chosen folder, a save that fails leaving no partial file, and the commands off without a message.
#include "DialogScript.h"
#include "FormFixture.h"
#include "message/ATTCHDLG.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <list>
#include <memory>

#include <unistd.h>

namespace {

// Runs the attachment commands of a message window against a store and checks the outcome twice:
// as MAPI properties and as files on disk. Tests that need stored attachments build lists of
// property values, have them saved into a message and open that message in a window. A script
// prepared before the command then works the dialog while the command runs, and the checks follow
// once it returns. The process's current folder is shared state: setting up moves it into a
// temporary folder and tearing down puts it back. Property values merely point at their data, so
// the fixture must outlive their use.
class AttachTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        ASSERT_TRUE(m_tmp.isValid());
        // The dialog's folder text and its questions are compared with these paths as plain
        // strings, so the path must be in its simplest form.
        m_strTmp = QDir::cleanPath(m_tmp.path()).toStdString();
        // The Save Attachments dialog starts in the current folder: a folder of the test's own.
        m_strDir = m_strTmp + "/inner/chosen";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(m_strDir)));
        char szCwd[4096] = {};
        ASSERT_NE(::getcwd(szCwd, sizeof szCwd), nullptr);
        // Stored before the folder is changed. If an earlier assertion ends SetUp, the string
        // stays empty, which tells TearDown that there is nothing to restore.
        m_strOldCwd = szCwd;
        ASSERT_EQ(::chdir(m_strDir.c_str()), 0);
    }
    // Runs even when SetUp has failed. The old folder comes back before m_tmp is destroyed, so the
    // process isn't left in a deleted folder.
    void TearDown() override
    {
        if (!m_strOldCwd.empty()) {
            EXPECT_EQ(::chdir(m_strOldCwd.c_str()), 0);
        }
        FormTest::TearDown();
    }

    // A failed ASSERT returns from this helper alone: the test goes on with the failure recorded.
    static void WriteFile(const std::string& strPath, const std::string& strData)
    {
        QFile f(QString::fromStdString(strPath));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << strPath;
        ASSERT_EQ(f.write(strData.data(), qint64(strData.size())), qint64(strData.size()));
    }
    // The marker for a file that cannot be opened keeps a missing file apart from an empty one,
    // which reads as "".
    static std::string ReadFile(const std::string& strPath)
    {
        QFile f(QString::fromStdString(strPath));
        if (!f.open(QIODevice::ReadOnly))
            return "<missing>";
        QByteArray data = f.readAll();
        return std::string(data.constData(), size_t(data.size()));
    }
    // The names in a folder, hidden ones included, sorted.
    static std::vector<std::string> Entries(const std::string& strDir)
    {
        std::vector<std::string> names;
        // Folders count as entries too, so a listing of m_strTmp gives "inner". Without the Hidden
        // flag, a saved .bashrc or a leftover dot file would go unnoticed.
        for (const QString& s :
            QDir(QString::fromStdString(strDir))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
            names.push_back(s.toStdString());
        return names;
    }

    // One attachment on pMsg with these values, saved into the message.
    static void AddAttachment(IMessage* pMsg, std::vector<SPropValue> values)
    {
        ULONG ulNum = 0;
        LPATTACH pAttach = nullptr;
        ASSERT_EQ(pMsg->CreateAttach(nullptr, 0, &ulNum, &pAttach), S_OK);
        if (!values.empty()) {
            LPSPropProblemArray pProblems = nullptr;
            // SetProps can return S_OK and still refuse single properties, which it reports in the
            // problem array, so both are checked.
            EXPECT_EQ(pAttach->SetProps(ULONG(values.size()), values.data(), &pProblems), S_OK);
            EXPECT_EQ(pProblems, nullptr);
            MAPIFreeBuffer(pProblems);
        }
        // This hands the attachment to the open message. It reaches the store with the message's
        // own SaveChanges in FormWithAttachments.
        EXPECT_EQ(pAttach->SaveChanges(0), S_OK);
        pAttach->Release();
    }
    // The values of an attachment by value with a name (none when null) and data, which the
    // fixture keeps for as long as the values are used.
    std::vector<SPropValue> ByValue(const char* pszName, const std::string& strData)
    {
        std::vector<SPropValue> v { LongValue(PR_ATTACH_METHOD, ATTACH_BY_VALUE) };
        if (pszName)
            v.push_back(StringValue(PR_ATTACH_FILENAME, pszName));
        // The property value below gets a pointer, not a copy, so it must point into the kept
        // string and not into the caller's argument.
        const std::string& strKept = m_lstData.emplace_back(strData);
        SPropValue data {};
        data.ulPropTag = PR_ATTACH_DATA_BIN;
        // The length is given explicitly, so data may contain zero bytes, and empty data becomes a
        // property of length 0 instead of a missing one. The cast is needed because the MAPI
        // structure has no const pointer.
        data.Value.bin
            = { ULONG(strKept.size()), reinterpret_cast<LPBYTE>(const_cast<char*>(strKept.data())) };
        v.push_back(data);
        return v;
    }

    // A saved message with these attachments, in a window.
    CMessageView* FormWithAttachments(const std::vector<std::vector<SPropValue>>& attachments)
    {
        IMessage* pMsg = NewMessage({ StringValue(PR_SUBJECT, "With attachments") });
        for (const auto& values : attachments)
            AddAttachment(pMsg, values);
        // KEEP_OPEN_READWRITE leaves the message usable after saving, so that its entry ID can
        // still be read. The message is then released, and the window opens it afresh by that ID.
        EXPECT_EQ(pMsg->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
        Bytes eid = EntryIdOf(pMsg);
        pMsg->Release();
        return OpenForm(eid);
    }

    // GetProps returns one block with its strings and binaries linked to it, so a single
    // MAPIFreeBuffer on the first value releases the whole array.
    struct SFreeBuffer {
        void operator()(LPSPropValue p) const { MAPIFreeBuffer(p); }
    };
    using PropValues = std::unique_ptr<SPropValue, SFreeBuffer>;

    // The attachments of pMsg: their values of the tags asked for, in table order.
    static std::vector<PropValues> AttachmentValues(IMessage* pMsg, std::vector<ULONG> tags)
    {
        std::vector<PropValues> result;
        LPMAPITABLE ptbl = nullptr;
        EXPECT_EQ(pMsg->GetAttachmentTable(0, &ptbl), S_OK);
        // The table supplies just the attachment numbers, which OpenAttach takes. The values asked
        // for are read from each opened attachment.
        SizedSPropTagArray(1, cols) = { 1, { PR_ATTACH_NUM } };
        EXPECT_EQ(ptbl->SetColumns(LPSPROPTAGARRAY_OF(cols), 0), S_OK);
        LPSRowSet prws = nullptr;
        // At most 100 rows are read, so a test with more attachments than that would see a
        // shortened list.
        EXPECT_EQ(ptbl->QueryRows(100, 0, &prws), S_OK);
        // A tag array is a count followed by the tags, hence one ULONG more than there are tags:
        // five tags need six.
        std::vector<BYTE> tagBuf(sizeof(ULONG) * (tags.size() + 1));
        auto* pTags = reinterpret_cast<LPSPropTagArray>(tagBuf.data());
        pTags->cValues = ULONG(tags.size());
        for (size_t i = 0; i < tags.size(); ++i)
            pTags->aulPropTag[i] = tags[i];
        for (ULONG i = 0; prws && i < prws->cRows; ++i) {
            LPATTACH pAttach = nullptr;
            EXPECT_EQ(pMsg->OpenAttach(ULONG(prws->aRow[i].lpProps[0].Value.l), nullptr, 0, &pAttach), S_OK);
            ULONG c = 0;
            LPSPropValue pvals = nullptr;
            // A missing property makes GetProps return a warning, not S_OK, and leaves a PT_ERROR
            // value in its place. SUCCEEDED accepts that, and the positions still match the tags
            // asked for.
            EXPECT_TRUE(SUCCEEDED(pAttach->GetProps(pTags, 0, &c, &pvals)));
            result.emplace_back(pvals);
            pAttach->Release();
        }
        if (prws)
            FreeRowSet(prws);
        ptbl->Release();
        return result;
    }

    QTemporaryDir m_tmp;
    std::string m_strTmp; // holds inner/chosen, the folder the dialog starts in
    std::string m_strDir;
    std::string m_strOldCwd;
    // A list, because its strings stay where they are when more are added. A growing vector would
    // move them and leave earlier property values pointing at freed memory.
    std::list<std::string> m_lstData;
};

using Script = CDialogScript;

// One form tries three files in turn, the first of which must fail without leaving an attachment.
// The message is then saved and reopened to see what the Save Attachments dialog makes of the two
// that remain.
TEST_F(AttachTest, InsertFileAttachesTheFileByReferenceAndTheSavedMessageListsItInLowerCase)
{
    // Two folder names of 90 characters, the separators and the file name add 196 characters to
    // m_strTmp, so the path is far beyond 128 while each name stays short enough for the file
    // system.
    const std::string strLongDir = m_strTmp + "/" + std::string(90, 'd') + "/" + std::string(90, 'e');
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(strLongDir)));
    struct Case {
        const char* name;
        std::string strPath;
        std::string strFileName; // empty: the file cannot be attached
    } cases[] = {
        { "a file that is not there", m_strTmp + "/missing.txt", "" },
        { "a file in a folder", m_strTmp + "/README.TXT", "README.TXT" },
        { "a path longer than 128 characters", strLongDir + "/Long Name.txt", "Long Name.txt" },
    };
    // The one file in the dialog's starting folder. The files to attach lie elsewhere, so the file
    // list must show here.txt alone in each case.
    WriteFile(m_strDir + "/here.txt", "");
    WriteFile(cases[1].strPath, "read me\n");
    WriteFile(cases[2].strPath, "long\n");
    ASSERT_GT(cases[2].strPath.size(), 200u);

    CMessageView* pView = NewForm();
    ASSERT_NE(pView, nullptr);
    Type(pView, IDC_SUBJECT, "Files");
    // Borrowed from the document without a reference of its own. It is used until the window
    // closes, which is why the entry ID is read before that.
    IMessage* pMsg = pView->GetDocument()->m_pMsg;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Typing the subject or an earlier insertion may have set the flag. Clearing it ties the
        // later IsModified checks to this one command.
        pView->GetDocument()->SetModifiedFlag(FALSE);
        std::string strTitle;
        std::vector<std::string> files;
        Script script([&](HWND h) {
            char sz[64] = {};
            ::GetWindowText(h, sz, sizeof sz);
            strTitle = sz;
            files = Script::ListItems(h, lst1);
            ::SetDlgItemText(h, edt1, c.strPath.c_str());
            Script::Press(h, IDOK);
        });
        Command(pView, ID_EDIT_INSERTFILE);
        EXPECT_TRUE(script.Ran());
        EXPECT_EQ(strTitle, "Insert File");
        EXPECT_EQ(files, std::vector<std::string> { "here.txt" }) << "the filter shows every file";
        if (c.strFileName.empty()) {
            // The expected text is built from the same resource string, so rewording the message
            // doesn't break the test.
            CString strExpected;
            strExpected.Format(StringOf(IDS_CANNOTOPENFILE).c_str(), c.strPath.c_str());
            EXPECT_EQ(script.m_boxes, std::vector<std::string> { std::string(strExpected) });
            EXPECT_FALSE(pView->GetDocument()->IsModified());
            continue;
        }
        // The text after << is evaluated only when the check fails, and then there is at least one
        // box, so index 0 exists.
        EXPECT_TRUE(script.m_boxes.empty()) << script.m_boxes[0];
        // Closing now would ask to save, or the attachment would be lost.
        EXPECT_TRUE(pView->GetDocument()->IsModified());
        std::vector<PropValues> attachments = AttachmentValues(pMsg,
            { PR_ATTACH_METHOD, PR_RENDERING_POSITION, PR_ATTACH_PATHNAME, PR_ATTACH_FILENAME,
                PR_ATTACH_DATA_BIN });
        ASSERT_FALSE(attachments.empty());
        // The attachment just inserted is expected last in table order, so back() picks it on both
        // successful rounds.
        LPSPropValue pv = attachments.back().get();
        EXPECT_EQ(pv[0].ulPropTag, PR_ATTACH_METHOD);
        EXPECT_EQ(pv[0].Value.l, LONG(ATTACH_BY_REF_RESOLVE));
        EXPECT_EQ(pv[1].ulPropTag, PR_RENDERING_POSITION);
        // A rendering position of -1 means that the attachment has no place of its own in the
        // message text.
        EXPECT_EQ(pv[1].Value.l, -1);
        EXPECT_EQ(std::string(pv[2].Value.lpszA), c.strPath);
        EXPECT_EQ(std::string(pv[3].Value.lpszA), c.strFileName);
        EXPECT_EQ(PROP_TYPE(pv[4].ulPropTag), PT_ERROR) << "no data is copied into the message";
    }
    // Two, not three: the missing file must not leave an empty attachment behind.
    EXPECT_EQ(AttachmentValues(pMsg, { PR_ATTACH_NUM }).size(), 2u);

    // Saved, closed and opened again, the message lists both by their names in lower case, and
    // Save copies the referenced file.
    Command(pView, ID_FILE_SAVE);
    EXPECT_FALSE(pView->GetDocument()->IsModified());
    Bytes eid = EntryIdOf(pMsg);
    Command(pView, ID_FILE_CLOSE);
    // The window has to be gone, so that OpenForm shows what was stored and not the form still in
    // memory.
    ASSERT_EQ(FormCount(), 0);
    pView = OpenForm(eid);
    ASSERT_NE(pView, nullptr);
    std::vector<std::string> items;
    std::string strName, strFolder;
    {
        Script script([&](HWND h) {
            items = Script::ListItems(h, IDC_ATTACHLIST);
            strName = Script::Text(h, edt1);
            strFolder = Script::Text(h, stc1);
            // OK saves the selected entry and leaves the dialog open, so Cancel is needed to end
            // it.
            Script::Press(h, IDOK);
            Script::Press(h, IDCANCEL);
        });
        Command(pView, ID_MESSAGE_SAVEATTACH);
        EXPECT_TRUE(script.Ran());
        EXPECT_TRUE(script.m_boxes.empty());
    }
    EXPECT_EQ(items, (std::vector<std::string> { "readme.txt", "long name.txt" }));
    EXPECT_EQ(strName, "readme.txt");
    EXPECT_EQ(strFolder, m_strDir);
    EXPECT_EQ(ReadFile(m_strDir + "/readme.txt"), "read me\n");
    // Just the selected entry was saved: "long name.txt" is listed but not written.
    EXPECT_EQ(Entries(m_strDir), (std::vector<std::string> { "here.txt", "readme.txt" }));
}

// Nine attachments go in and six are listed. The embedded message, the OLE object and the one
// without a method are left out, and the rest keep their order.
TEST_F(AttachTest, TheListShowsAttachmentsByValueAndByReferenceWithUntitledNamesInTableOrder)
{
    // Untitled numbers count the nameless entries, not positions. The null name is second and gets
    // 001; the empty name is fifth in the message and fourth in the list, yet gets 002.
    const std::vector<std::vector<SPropValue>> attachments {
        ByValue("Report.PDF", "r"),
        ByValue(nullptr, "no name"),
        { LongValue(PR_ATTACH_METHOD, ATTACH_EMBEDDED_MSG), StringValue(PR_ATTACH_FILENAME, "inner.msg") },
        { LongValue(PR_ATTACH_METHOD, ATTACH_BY_REFERENCE), StringValue(PR_ATTACH_FILENAME, "Plan.txt"),
            StringValue(PR_ATTACH_PATHNAME, "/somewhere/Plan.txt") },
        { LongValue(PR_ATTACH_METHOD, ATTACH_BY_REF_ONLY), StringValue(PR_ATTACH_FILENAME, "") },
        { LongValue(PR_ATTACH_METHOD, ATTACH_OLE), StringValue(PR_ATTACH_FILENAME, "object.ole") },
        { StringValue(PR_ATTACH_FILENAME, "no-method.txt") },
        { LongValue(PR_ATTACH_METHOD, ATTACH_BY_REF_RESOLVE), StringValue(PR_ATTACH_FILENAME, "Ref.DOC"),
            StringValue(PR_ATTACH_PATHNAME, "") },
        ByValue("ÄRGER.txt", "u"),
    };
    CMessageView* pView = FormWithAttachments(attachments);
    ASSERT_NE(pView, nullptr);
    // Built directly instead of through the menu command, so that its arrays can be examined after
    // it closes.
    CAttachSaveDialog dlg(pView->GetDocument()->m_pMsg, pView);
    // With this flag the dialog takes its template from hInstance and lpTemplateName, which
    // therefore have to be set before DoModal.
    dlg.m_ofn.Flags |= OFN_ENABLETEMPLATE;
    dlg.m_ofn.hInstance = AfxGetResourceHandle();
    dlg.m_ofn.lpTemplateName = MAKEINTRESOURCE(IDD_ATTACHSAVE);
    std::vector<std::string> items;
    std::string strName;
    Script script([&](HWND h) {
        items = Script::ListItems(h, IDC_ATTACHLIST);
        strName = Script::Text(h, edt1);
        Script::Press(h, IDCANCEL);
    });
    dlg.DoModal();
    // Lower case applies beyond ASCII as well: Ä becomes ä.
    EXPECT_EQ(items,
        (std::vector<std::string> {
            "report.pdf", "untitled.001", "plan.txt", "untitled.002", "ref.doc", "ärger.txt" }));
    EXPECT_EQ(strName, "report.pdf");
    std::vector<std::string> refs;
    for (int i = 0; i < dlg.m_astrRefPath.GetSize(); ++i)
        refs.push_back(std::string(dlg.m_astrRefPath[i]));
    // Only a reference with a path reads a file; the others read the message.
    EXPECT_EQ(refs, (std::vector<std::string> { "", "", "/somewhere/Plan.txt", "", "", "" }));
    // One number for each listed entry, in step with the reference paths, so the three entries
    // left out take no slot.
    EXPECT_EQ(dlg.m_aAttachNum.GetSize(), 6);

    // A message without attachments: nothing listed and no name offered.
    Command(pView, ID_FILE_CLOSE);
    pView = FormWithAttachments({});
    ASSERT_NE(pView, nullptr);
    // Start values that the dialog would not produce: finding both empty afterwards proves that
    // the script read them.
    items = { "?" };
    strName = "?";
    Script empty([&](HWND h) {
        items = Script::ListItems(h, IDC_ATTACHLIST);
        strName = Script::Text(h, edt1);
        Script::Press(h, IDOK); // nothing selected: nothing happens
        Script::Press(h, IDCANCEL);
    });
    Command(pView, ID_MESSAGE_SAVEATTACH);
    EXPECT_TRUE(empty.Ran());
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(strName, "");
    EXPECT_TRUE(empty.m_boxes.empty());
    EXPECT_TRUE(Entries(m_strDir).empty());
}

TEST_F(AttachTest, SaveWritesTheAttachmentsBytesExactly)
{
    std::string strLarge;
    // 7919 is odd, so the bytes go through all 256 values before repeating, starting 0, 239, 222.
    // The odd length 100003 is no multiple of any chunk size that is a power of two, which leaves
    // a partial last chunk.
    for (int i = 0; i < 100003; ++i)
        strLarge += char((i * 7919) % 256);
    const std::string strSource = m_strTmp + "/source.txt";
    WriteFile(strSource, "referenced file\n");
    struct Case {
        const char* name;
        std::vector<SPropValue> values;
        std::string strFile;
        std::string strData;
    } cases[] = {
        { "data larger than a copy chunk, with zero bytes", ByValue("Data.BIN", strLarge), "data.bin",
            strLarge },
        { "empty data", ByValue("empty.txt", ""), "empty.txt", "" },
        { "no data at all",
            { LongValue(PR_ATTACH_METHOD, ATTACH_BY_VALUE), StringValue(PR_ATTACH_FILENAME, "none.txt") },
            "none.txt", "" },
        { "a file by reference",
            { LongValue(PR_ATTACH_METHOD, ATTACH_BY_REF_RESOLVE),
                StringValue(PR_ATTACH_FILENAME, "source.txt"),
                StringValue(PR_ATTACH_PATHNAME, strSource.c_str()) },
            "source.txt", "referenced file\n" },
    };
    // These copies still point at the same strings, which the fixture, strSource and the literals
    // keep alive. The order is that of the cases, so a case's index is also its row in the list.
    std::vector<std::vector<SPropValue>> attachments;
    for (const Case& c : cases)
        attachments.push_back(c.values);
    CMessageView* pView = FormWithAttachments(attachments);
    ASSERT_NE(pView, nullptr);
    Script script([&](HWND h) {
        for (int i = 0; i < int(std::size(cases)); ++i) {
            Script::Select(h, IDC_ATTACHLIST, i);
            // EXPECT and not ASSERT: returning early from the script would skip the Cancel that
            // ends the dialog.
            EXPECT_EQ(Script::Text(h, edt1), cases[i].strFile);
            Script::Press(h, IDOK);
        }
        Script::Press(h, IDCANCEL);
    });
    Command(pView, ID_MESSAGE_SAVEATTACH);
    EXPECT_TRUE(script.Ran());
    EXPECT_TRUE(script.m_boxes.empty()) << script.m_boxes[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadFile(m_strDir + "/" + c.strFile), c.strData);
    }
    // Only the saved files: no temporary file is left behind.
    EXPECT_EQ(
        Entries(m_strDir), (std::vector<std::string> { "data.bin", "empty.txt", "none.txt", "source.txt" }));
}

// Of four attachments, b.txt and c.txt already exist. Answering No for c.txt must spare that file
// without stopping d.txt from being saved.
TEST_F(AttachTest, SaveAllAsksOncePerExistingFileAndReplacesOnlyOnYes)
{
    WriteFile(m_strDir + "/b.txt", "old b");
    WriteFile(m_strDir + "/c.txt", "old c");
    // 0640 is neither the 0644 a new file gets under the common umask 022 nor the 0600 usual for
    // temporary files, so a mode that was not carried over would show.
    ASSERT_EQ(::chmod((m_strDir + "/b.txt").c_str(), 0640), 0);
    CMessageView* pView = FormWithAttachments({ ByValue("a.txt", "new a"), ByValue("b.txt", "new b"),
        ByValue("c.txt", "new c"), ByValue("d.txt", "new d") });
    ASSERT_NE(pView, nullptr);
    std::string strNameAfter;
    int iSelAfter = -1;
    // The answers are used in order: Yes replaces b.txt, No keeps c.txt, and OK closes the message
    // that not everything was saved.
    Script script(
        [&](HWND h) {
            // Row 3 is d.txt. A selection other than the first row shows whether Save All restores
            // it.
            Script::Select(h, IDC_ATTACHLIST, 3);
            Script::Press(h, IDC_SAVEALL);
            iSelAfter = int(::SendDlgItemMessage(h, IDC_ATTACHLIST, LB_GETCURSEL, 0, 0));
            strNameAfter = Script::Text(h, edt1);
            Script::Press(h, IDCANCEL);
        },
        { IDYES, IDNO, IDOK });
    Command(pView, ID_MESSAGE_SAVEATTACH);
    EXPECT_TRUE(script.Ran());
    auto replace = [&](const char* name) {
        CString str;
        AfxFormatString1(str, IDS_REPLACEFILE, (m_strDir + "/" + name).c_str());
        return std::string(str);
    };
    EXPECT_EQ(script.m_boxes,
        (std::vector<std::string> { replace("b.txt"), replace("c.txt"), StringOf(IDS_SAVEATTACHFAILED) }));
    EXPECT_EQ(ReadFile(m_strDir + "/a.txt"), "new a");
    EXPECT_EQ(ReadFile(m_strDir + "/b.txt"), "new b");
    EXPECT_EQ(ReadFile(m_strDir + "/c.txt"), "old c");
    EXPECT_EQ(ReadFile(m_strDir + "/d.txt"), "new d");
    struct stat st { };
    ASSERT_EQ(::stat((m_strDir + "/b.txt").c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "a replaced file keeps its permissions";
    EXPECT_EQ(Entries(m_strDir), (std::vector<std::string> { "a.txt", "b.txt", "c.txt", "d.txt" }));
    // The selection made before comes back, with its own name to save under.
    EXPECT_EQ(iSelAfter, 3);
    EXPECT_EQ(strNameAfter, "d.txt");
}

TEST_F(AttachTest, NamesWrittenByOthersEndUpAsFilesInsideTheChosenFolder)
{
    // Everything up to the last slash or backslash is dropped, and so are control characters:
    // "new\nline\r\t.txt" becomes "newline.txt". When that leaves nothing, "." or "..", the entry
    // gets the next untitled number, so "dir/" is the fourth of these.
    struct Case {
        const char* pszName;
        const char* pszFile;
    } cases[] = {
        { "../../.bashrc", ".bashrc" },
        { "/etc/passwd", "passwd" },
        { "..\\x", "x" },
        { "a/b", "b" },
        { "new\nline\r\t.txt", "newline.txt" },
        { "", "untitled.001" },
        { "..", "untitled.002" },
        { ".", "untitled.003" },
        { "dir/", "untitled.004" },
        { "C:\\Windows\\win.ini", "win.ini" },
    };
    // Each attachment's data names the file it should end up in, so two entries saved under each
    // other's names would be noticed.
    std::vector<std::string> data;
    for (const Case& c : cases)
        data.push_back(std::string("data of ") + c.pszFile);
    std::vector<std::vector<SPropValue>> attachments;
    for (size_t i = 0; i < data.size(); ++i)
        attachments.push_back(ByValue(cases[i].pszName, data[i]));
    CMessageView* pView = FormWithAttachments(attachments);
    ASSERT_NE(pView, nullptr);
    std::vector<std::string> items;
    Script script([&](HWND h) {
        items = Script::ListItems(h, IDC_ATTACHLIST);
        Script::Press(h, IDC_SAVEALL);
        // A name typed with a folder part goes into the chosen folder too.
        ::SetDlgItemText(h, edt1, "../typed.txt");
        Script::Press(h, IDOK);
        Script::Press(h, IDCANCEL);
    });
    Command(pView, ID_MESSAGE_SAVEATTACH);
    EXPECT_TRUE(script.Ran());
    EXPECT_TRUE(script.m_boxes.empty()) << script.m_boxes[0];
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszFile);
        expected.push_back(c.pszFile);
        EXPECT_EQ(ReadFile(m_strDir + "/" + c.pszFile), std::string("data of ") + c.pszFile);
    }
    EXPECT_EQ(items, expected) << "the list shows the names the files get";
    // The first entry is the one selected after Save All, so its data goes into the typed name.
    EXPECT_EQ(ReadFile(m_strDir + "/typed.txt"), "data of .bashrc");
    expected.push_back("typed.txt");
    // Entries returns sorted names. The sorting has to wait until here, because the comparison
    // with the dialog's list needs table order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(m_strDir), expected);
    // Nothing appeared above the chosen folder.
    EXPECT_EQ(Entries(m_strTmp), std::vector<std::string> { "inner" });
    // From inner/chosen, "../typed.txt" would land in inner and "../../.bashrc" in m_strTmp, so
    // these two listings cover both levels.
    EXPECT_EQ(Entries(m_strTmp + "/inner"), std::vector<std::string> { "chosen" });
}

// A source stream whose copy breaks off: it writes part of the data, then fails, or stops short
// and claims success.
class CBrokenStream : public IStream {
public:
    explicit CBrokenStream(HRESULT hrCopy)
        : m_hrCopy(hrCopy)
    {
    }
    STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_cRef; }
    // The count starts at 1 for the test's own reference, and reaching 0 deletes nothing, because
    // the object lives on the test's stack.
    STDMETHODIMP_(ULONG) Release() override { return --m_cRef; }
    STDMETHODIMP Read(void*, ULONG, ULONG* pcbRead) override
    {
        if (pcbRead)
            *pcbRead = 0;
        return E_FAIL;
    }
    STDMETHODIMP Write(const void*, ULONG, ULONG*) override { return E_FAIL; }
    // Reports 1000 for the end and 0 otherwise. A caller that asks for the size can thus find out
    // that the 500 bytes CopyTo delivers are too few.
    STDMETHODIMP Seek(LARGE_INTEGER, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override
    {
        if (plibNewPosition)
            plibNewPosition->QuadPart = dwOrigin == STREAM_SEEK_END ? cbSize : 0;
        return S_OK;
    }
    STDMETHODIMP SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    // Writes half of cbSize, 500 bytes, and reports the true counts whatever the result code. With
    // S_OK, the counts and the size are the only signs that data is missing.
    STDMETHODIMP CopyTo(
        IStream* pstm, ULARGE_INTEGER, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override
    {
        const std::string strPart(cbSize / 2, 'x');
        ULONG cbWritten = 0;
        pstm->Write(strPart.data(), ULONG(strPart.size()), &cbWritten);
        if (pcbRead)
            pcbRead->QuadPart = strPart.size();
        if (pcbWritten)
            pcbWritten->QuadPart = cbWritten;
        return m_hrCopy;
    }
    STDMETHODIMP Commit(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Revert() override { return E_NOTIMPL; }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Clone(IStream**) override { return E_NOTIMPL; }

    static constexpr ULONG cbSize = 1000;

private:
    HRESULT m_hrCopy;
    ULONG m_cRef = 1;
};

// Calls SaveStreamToFile directly on a dialog that is never shown, since a real attachment would
// not break off on demand.
TEST_F(AttachTest, ASaveThatBreaksOffLeavesNoPartialFileAndTheOldOneAsItWas)
{
    WriteFile(m_strDir + "/keep.txt", "old contents");
    struct Case {
        const char* name;
        HRESULT hrCopy;
        const char* pszFile;
        std::string strAfter;
    } cases[] = {
        { "the copy fails over an existing file", E_FAIL, "keep.txt", "old contents" },
        { "the copy stops short over an existing file", S_OK, "keep.txt", "old contents" },
        { "the copy fails for a new file", E_FAIL, "new.txt", "<missing>" },
    };
    CMessageView* pView = FormWithAttachments({});
    ASSERT_NE(pView, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAttachSaveDialog dlg(pView->GetDocument()->m_pMsg, pView);
        CBrokenStream stm(c.hrCopy);
        // Yes stands ready for a replace question, so a refusal cannot be the reason why the old
        // contents survive.
        AnswerBoxes({ IDYES });
        EXPECT_TRUE(FAILED(dlg.SaveStreamToFile(&stm, CString((m_strDir + "/" + c.pszFile).c_str()))));
        EXPECT_EQ(ReadFile(m_strDir + "/" + c.pszFile), c.strAfter);
        // Checked after each case: neither new.txt nor a temporary file may remain, and the next
        // case starts from the same folder.
        EXPECT_EQ(Entries(m_strDir), std::vector<std::string> { "keep.txt" });
    }
}

TEST_F(AttachTest, TheCommandsAreOnOnlyWhileTheWindowHasAMessage)
{
    CMessageView* pView = NewForm();
    ASSERT_NE(pView, nullptr);
    const UINT ids[] = { ID_EDIT_INSERTFILE, ID_MESSAGE_SAVEATTACH, ID_MESSAGE_OPTIONS };
    for (UINT nID : ids)
        EXPECT_TRUE(Enabled(nID)) << nID;
    // A submission without recipients fails and releases the message.
    AnswerBoxes({});
    Command(pView, ID_MESSAGE_SEND);
    // An ASSERT, because the checks below mean something only once the document has lost its
    // message.
    ASSERT_EQ(pView->GetDocument()->m_pMsg, nullptr);
    for (UINT nID : ids)
        EXPECT_FALSE(Enabled(nID)) << nID;
}

} // namespace
