// What the Message Options dialog and the attachment commands do to mail between two profiles on
// one post office: priority, importance and sensitivity arriving unchanged, the save-copy box
// deciding whether Sent Mail keeps a copy, a file attached with Insert File arriving as its data,
// and an attachment by reference on the sender's side saved as it was at sending.
#include "DialogScript.h"
#include "TwoProfileFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

namespace po = tlv::mapi::postoffice;
using Script = CDialogScript;

// Sends mail between two profiles and compares what arrives with what was chosen or attached.
// Profile A is worked through its windows and dialogs, while B is reached through the fixture,
// which returns a message in its inbox as an image of properties and attachments, or sends one for
// A to open. Delivery takes place while the test pumps, so each test pumps after sending and
// before it looks at an inbox or at Sent Mail. Files to attach or save lie in a temporary folder
// of the test's own.
class DeliveryTest : public TwoProfileTest {
protected:
    void SetUp() override
    {
        TwoProfileTest::SetUp();
        ASSERT_TRUE(m_tmp.isValid());
        m_strDir = QDir::cleanPath(m_tmp.path()).toStdString();
    }

    static void WriteFile(const std::string& strPath, const std::string& strData)
    {
        QFile f(QString::fromStdString(strPath));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << strPath;
        ASSERT_EQ(f.write(strData.data(), qint64(strData.size())), qint64(strData.size()));
    }
    // A file that cannot be opened gives the marker, so it isn't mistaken for an empty one.
    static std::string ReadFile(const std::string& strPath)
    {
        QFile f(QString::fromStdString(strPath));
        if (!f.open(QIODevice::ReadOnly))
            return "<missing>";
        QByteArray data = f.readAll();
        return std::string(data.constData(), size_t(data.size()));
    }

    // The subjects of the messages in A's Sent Mail.
    static std::vector<std::string> SentMailOfA()
    {
        // The folder is found through the entry ID the store holds for it, so its display name
        // doesn't matter.
        IMAPIFolder* pfldr
            = OpenFolder(theApp.m_pDefaultStore, BinaryProp(theApp.m_pDefaultStore, PR_IPM_SENTMAIL_ENTRYID));
        LPMAPITABLE ptbl = nullptr;
        EXPECT_EQ(pfldr->GetContentsTable(0, &ptbl), S_OK);
        SizedSPropTagArray(1, cols) = { 1, { PR_SUBJECT } };
        EXPECT_EQ(ptbl->SetColumns(LPSPROPTAGARRAY_OF(cols), 0), S_OK);
        LPSRowSet prws = nullptr;
        EXPECT_EQ(ptbl->QueryRows(1000, 0, &prws), S_OK);
        std::vector<std::string> out;
        // A row without a subject has an error tag in this column, and its value must not be read
        // as a string. Such a row counts as "".
        for (ULONG i = 0; prws && i < prws->cRows; ++i)
            out.push_back(
                prws->aRow[i].lpProps[0].ulPropTag == PR_SUBJECT ? prws->aRow[i].lpProps[0].Value.lpszA : "");
        if (prws)
            FreeRowSet(prws);
        ptbl->Release();
        pfldr->Release();
        // Sorted, so that the result doesn't depend on the order of the table. The expected list
        // is sorted in the same way.
        std::sort(out.begin(), out.end());
        return out;
    }

    QTemporaryDir m_tmp;
    std::string m_strDir;
};

TEST_F(DeliveryTest, PriorityImportanceAndSensitivityArriveUnchangedAndTheSaveCopyBoxKeepsACopy)
{
    // Each button ID is paired with the number expected to arrive: "Mixed" selects normal
    // priority, low importance and private, and expects 1, 0 and 2. Together the four rows use
    // each of the ten buttons at least once.
    struct Case {
        const char* pszSubject;
        int idPriority, idImportance, idSensitivity;
        LONG lPriority, lImportance, lSensitivity;
        bool fSaveCopy;
    } cases[] = {
        { "Lowest", IDC_PRIORITY_LOW, IDC_IMPORTANCE_LOW, IDC_SENSITIVITY_NORMAL, 0, 0, 0, false },
        { "Highest", IDC_PRIORITY_HIGH, IDC_IMPORTANCE_HIGH, IDC_SENSITIVITY_CONFIDENTIAL, 2, 2, 3, true },
        { "Mixed", IDC_PRIORITY_NORMAL, IDC_IMPORTANCE_LOW, IDC_SENSITIVITY_PRIVATE, 1, 0, 2, false },
        { "Personal", IDC_PRIORITY_HIGH, IDC_IMPORTANCE_NORMAL, IDC_SENSITIVITY_PERSONAL, 2, 1, 1, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszSubject);
        CMessageView* pView = NewForm();
        ASSERT_NE(pView, nullptr);
        Type(pView, IDC_TO, "Bob Baker");
        Type(pView, IDC_SUBJECT, c.pszSubject);
        Script script([&](HWND h) {
            for (int nID : { c.idPriority, c.idImportance, c.idSensitivity })
                ::SendDlgItemMessage(h, nID, BM_CLICK, 0, 0);
            // A click toggles the box, so it is clicked only when a copy is wanted. This relies on
            // the box starting unchecked.
            if (c.fSaveCopy)
                ::SendDlgItemMessage(h, IDC_SAVECOPY, BM_CLICK, 0, 0);
            Script::Press(h, IDOK);
        });
        Command(pView, ID_MESSAGE_OPTIONS);
        EXPECT_TRUE(script.Ran());
        Command(pView, ID_MESSAGE_SEND);
        EXPECT_TRUE(script.m_boxes.empty());
    }
    PumpUntilIdle();
    std::vector<std::string> kept;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszSubject);
        std::unique_ptr<po::SMessageImage> pImg = InboxMessageOfB(c.pszSubject);
        ASSERT_NE(pImg, nullptr);
        for (auto [tag, value] : { std::pair { PR_PRIORITY, c.lPriority },
                 std::pair { PR_IMPORTANCE, c.lImportance }, std::pair { PR_SENSITIVITY, c.lSensitivity } }) {
            const SPropValue* pv = pImg->props.Find(tag);
            // An ASSERT, because the next line reads through the pointer.
            ASSERT_NE(pv, nullptr) << std::hex << tag;
            EXPECT_EQ(pv->Value.l, value) << std::hex << tag;
        }
        if (c.fSaveCopy)
            kept.push_back(c.pszSubject);
    }
    std::sort(kept.begin(), kept.end());
    // Comparing the whole folder checks both directions: "Highest" and "Personal" are there, and
    // the other two left no copy.
    EXPECT_EQ(SentMailOfA(), kept);
}

TEST_F(DeliveryTest, AFileInsertedInTheFormArrivesAsItsData)
{
    // Capitals in the name show that it arrives as it was, although the Save Attachments list
    // shows names in lower case.
    const std::string strPath = m_strDir + "/Minutes.TXT";
    WriteFile(strPath, "minutes of the meeting\n");
    CMessageView* pView = NewForm();
    ASSERT_NE(pView, nullptr);
    Type(pView, IDC_TO, "Bob Baker");
    Type(pView, IDC_SUBJECT, "Minutes");
    {
        Script script([&](HWND h) {
            ::SetDlgItemText(h, edt1, strPath.c_str());
            Script::Press(h, IDOK);
        });
        Command(pView, ID_EDIT_INSERTFILE);
        EXPECT_TRUE(script.Ran());
        EXPECT_TRUE(script.m_boxes.empty());
    }
    Command(pView, ID_MESSAGE_SEND);
    PumpUntilIdle();
    std::unique_ptr<po::SMessageImage> pImg = InboxMessageOfB("Minutes");
    ASSERT_NE(pImg, nullptr);
    ASSERT_EQ(pImg->attachments.size(), 1u);
    // Refers into the image, so pImg has to live until the last check.
    const tlv::mapi::PropBag& att = pImg->attachments[0].props;
    // The form attaches by reference. The method must have changed on the way, as B is given the
    // contents and no path.
    EXPECT_EQ(po::BagLong(att, PR_ATTACH_METHOD), LONG(ATTACH_BY_VALUE));
    EXPECT_EQ(po::BagString(att, PR_ATTACH_FILENAME), "Minutes.TXT");
    Bytes data = po::BagBinary(att, PR_ATTACH_DATA_BIN);
    EXPECT_EQ(std::string(data.begin(), data.end()), "minutes of the meeting\n");
    EXPECT_EQ(att.Find(PR_ATTACH_PATHNAME), nullptr) << "the sender's path stays with the sender";
}

// B sends a file by its path and then changes it. What A saves tells whether the data was taken at
// sending or is read from the path later.
TEST_F(DeliveryTest, AnAttachmentByReferenceFromAnotherProfileSavesTheDataAsItWasAtSending)
{
    const std::string strSource = m_strDir + "/sender/Plan.TXT";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(m_strDir + "/sender")));
    WriteFile(strSource, "plan as sent\n");
    po::test::SOutgoing o;
    o.subject = "The plan";
    o.to = { { MAPI_TO, "ann@localhost" } };
    o.byRefFiles = { strSource };
    ASSERT_EQ(m_pB->Send(o), S_OK);
    // The message has to be delivered before the file is rewritten, or the new text could be the
    // one that is sent.
    PumpUntilIdle();
    // The sender changes the file after sending.
    WriteFile(strSource, "plan changed afterwards\n");

    Bytes eid = InboxMessageOfA("The plan");
    ASSERT_FALSE(eid.empty());
    CMessageView* pView = OpenForm(eid);
    ASSERT_NE(pView, nullptr);
    // A folder apart from the source, so that the plan.txt checked at the end cannot be the
    // sender's own file.
    const std::string strTarget = m_strDir + "/saved";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(strTarget)));
    char szCwd[4096] = {};
    ASSERT_NE(::getcwd(szCwd, sizeof szCwd), nullptr);
    // The Save Attachments dialog starts in the current folder, so this decides where the file
    // goes.
    ASSERT_EQ(::chdir(strTarget.c_str()), 0);
    std::vector<std::string> items;
    Script script([&](HWND h) {
        items = Script::ListItems(h, IDC_ATTACHLIST);
        Script::Press(h, IDOK);
        Script::Press(h, IDCANCEL);
    });
    Command(pView, ID_MESSAGE_SAVEATTACH);
    // Restored ahead of the checks. Nothing since the change can return early, so the old folder
    // comes back even if a check fails.
    EXPECT_EQ(::chdir(szCwd), 0);
    EXPECT_TRUE(script.Ran());
    EXPECT_TRUE(script.m_boxes.empty()) << script.m_boxes[0];
    EXPECT_EQ(items, std::vector<std::string> { "plan.txt" });
    EXPECT_EQ(ReadFile(strTarget + "/plan.txt"), "plan as sent\n");
}

} // namespace
