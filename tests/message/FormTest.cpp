// The message form over real messages: the title following the subject, the To and Cc texts kept
// in step with the recipient table (unchanged names kept, edited ones replaced, Bcc shown in
// parentheses and kept as Bcc, empty names dropped, entries without names traced), the Reports
// page, opening a stored message, and the clipboard commands' states.
#include "FormFixture.h"
#include "controls/TAB.h"
#include "diagnostics/TRACE.h"

namespace {

// Runs the form against messages in a real store and compares what the fields show with what the
// message holds. A test gets its view from NewForm() or from OpenWith(), which stores a message
// with given recipients and opens a window on it. It then edits through Type(), which notifies the
// form as typing does, saves or closes through Command(), and reads the result from the document's
// m_pMsg or from a fresh Reopen(). Recipient texts become recipient rows when the message is
// saved, so those tests save before they call Recipients().
class FormFieldsTest : public FormTest {
protected:
    // A stored message with these recipients, opened in a window.
    CMessageView* OpenWith(const std::vector<SNewRecip>& recips, std::vector<SPropValue> values = {})
    {
        IMessage* pMsg = NewMessage(std::move(values), false);
        AddRecips(pMsg, recips);
        // The save has to come before EntryIdOf, because a message gets its identifier with its
        // first save; KEEP_OPEN_READWRITE leaves the object usable for that read.
        EXPECT_EQ(pMsg->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
        Bytes eid = EntryIdOf(pMsg);
        // This reference is dropped before the window opens, so the form works on a message opened
        // anew by its identifier and not on the object built here.
        pMsg->Release();
        return OpenForm(eid);
    }
};

TEST_F(FormFieldsTest, TypingTheSubjectStoresItAndTheTitleFollows)
{
    CMessageView* pView = NewForm();
    ASSERT_NE(pView, nullptr);
    CMessageDoc* pDoc = pView->GetDocument();
    struct Case {
        const char* typed;
        const char* title;
    } cases[] = { { "B", "B" }, { "Budget", "Budget" }, { "", "New Message" } };
    // The cases run on one form in order, so the last one empties a subject that was set: the
    // title falls back to "New Message" while the caption keeps following it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Type(pView, IDC_SUBJECT, c.typed);
        EXPECT_STREQ(pDoc->GetTitle(), c.title);
        // The tag is compared along with the text, since a missing property would come back with
        // an error type: clearing the field must store an empty string, not remove the subject.
        EXPECT_EQ(RawProp(pDoc->m_pMsg, PR_SUBJECT), std::make_pair(PR_SUBJECT, std::string(c.typed)));
        EXPECT_TRUE(pDoc->IsModified());
        CString strCaption;
        pView->GetParentFrame()->GetWindowText(strCaption);
        EXPECT_STREQ(strCaption, c.title);
    }
}

TEST_F(FormFieldsTest, EditedNamesAreReplacedAndUnchangedOnesKeepTheirRecipients)
{
    // Only Smith is given a one-off identifier. The true expected for him after the save shows
    // that his row was kept; a row made again from the typed name would have false, as Jones has.
    CMessageView* pView
        = OpenWith({ { MAPI_TO, "Smith", OneOff("Smith", "smith@localhost") }, { MAPI_TO, "Brown", {} } });
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(Field(pView, IDC_TO), "Smith; Brown");
    Type(pView, IDC_TO, "Smith; Jones");
    Command(pView, ID_FILE_SAVE);
    EXPECT_FALSE(pView->GetDocument()->IsModified());
    EXPECT_EQ(Recipients(pView->GetDocument()->m_pMsg),
        (std::vector<SRecip> { { MAPI_TO, "Smith", true }, { MAPI_TO, "Jones", false } }));
}

TEST_F(FormFieldsTest, TheFieldsTextsAndTheRecipientsTheyStore)
{
    // The parser's edge cases in numbers: "Smith; ;Jones;" gives two names, " ; " gives none, and
    // "( Eve )" gives Eve without the inner spaces. "Ann; Ann" over one stored Ann must end as two
    // rows, since a stored row can match only one typed name.
    struct Case {
        const char* name;
        std::vector<SNewRecip> recips;
        const char* to; // the fields as loaded
        const char* cc;
        const char* typedTo; // typed before storing; null: left as loaded
        const char* typedCc;
        std::vector<SRecip> stored;
    } cases[] = {
        { "a Bcc recipient shows in parentheses and stays Bcc",
            { { MAPI_TO, "Ann", {} }, { MAPI_BCC, "Carol", {} }, { MAPI_CC, "Dave", {} } }, "Ann",
            "(Carol); Dave", nullptr, nullptr,
            { { MAPI_TO, "Ann", false }, { MAPI_BCC, "Carol", false }, { MAPI_CC, "Dave", false } } },
        { "a name typed in parentheses becomes Bcc", {}, "", "", "Ann", "Dave; ( Eve )",
            { { MAPI_TO, "Ann", false }, { MAPI_CC, "Dave", false }, { MAPI_BCC, "Eve", false } } },
        { "empty names are no recipients", {}, "", "", "Smith; ;Jones;", " ; ",
            { { MAPI_TO, "Smith", false }, { MAPI_TO, "Jones", false } } },
        { "duplicates match one recipient each", { { MAPI_TO, "Ann", {} } }, "Ann", "", "Ann; Ann", nullptr,
            { { MAPI_TO, "Ann", false }, { MAPI_TO, "Ann", false } } },
        { "a name moved from To to Cc", { { MAPI_TO, "Ann", {} } }, "Ann", "", "", "Ann",
            { { MAPI_CC, "Ann", false } } },
        { "recipients of other types stay", { { MAPI_TO, "Ann", {} }, { 0x10000000, "Odd", {} } }, "Ann", "",
            "", nullptr, { { 0x10000000, "Odd", false } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMessageView* pView = OpenWith(c.recips);
        ASSERT_NE(pView, nullptr);
        EXPECT_EQ(Field(pView, IDC_TO), c.to);
        EXPECT_EQ(Field(pView, IDC_CC), c.cc);
        // Null and "" differ: null leaves the loaded text alone, while "" clears the field and so
        // removes its recipients. In the last case that drops Ann, yet the row of a type that
        // neither field shows must survive.
        if (c.typedTo)
            Type(pView, IDC_TO, c.typedTo);
        if (c.typedCc)
            Type(pView, IDC_CC, c.typedCc);
        Command(pView, ID_FILE_SAVE);
        std::vector<SRecip> stored = Recipients(pView->GetDocument()->m_pMsg);
        EXPECT_EQ(stored, c.stored);
        // With this window closed, a later case whose window fails to open cannot pick up this
        // form through ActiveForm().
        Command(pView, ID_FILE_CLOSE);
    }
}

TEST_F(FormFieldsTest, AnEntryWithoutDisplayNameIsNotShownAndTraced)
{
    s_atiTags[tagMsgView].m_fOn = TRUE;
    IMessage* pMsg = NewMessage({}, false);
    AddRecips(pMsg, { { MAPI_TO, "Ann", {} } });
    // This row is built by hand because it must have no PR_DISPLAY_NAME at all, only a type and an
    // address. It is a Cc row, so the empty Cc field below shows that it was skipped.
    SPropValue vals[2] {};
    vals[0].ulPropTag = PR_RECIPIENT_TYPE;
    vals[0].Value.l = MAPI_CC;
    vals[1].ulPropTag = PR_EMAIL_ADDRESS;
    vals[1].Value.lpszA = const_cast<char*>("nameless@localhost");
    ADRLIST al {};
    al.cEntries = 1;
    al.aEntries[0].cValues = 2;
    al.aEntries[0].rgPropVals = vals;
    ASSERT_EQ(pMsg->ModifyRecipients(MODRECIP_ADD, &al), S_OK);
    ASSERT_EQ(pMsg->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
    Bytes eid = EntryIdOf(pMsg);
    pMsg->Release();
    // Lines traced while the message was being built must not enter the count below.
    ClearTrace();
    CMessageView* pView = OpenForm(eid);
    // Switched off ahead of the ASSERT, which would otherwise return from the test with the tag
    // still on.
    s_atiTags[tagMsgView].m_fOn = FALSE;
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(Field(pView, IDC_TO), "Ann");
    EXPECT_EQ(Field(pView, IDC_CC), "");
    std::vector<std::string> lines = TraceLines();
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(), "MsgView: BuildRecipientLists() - Missing displayname"), 1)
        << "the initial update builds the texts once";
}

TEST_F(FormFieldsTest, AStoredMessageOpensWithItsFieldsAndIsNotModified)
{
    SPropValue delivered {};
    delivered.ulPropTag = PR_MESSAGE_DELIVERY_TIME;
    delivered.Value.ft = FILETIME { 0x0A9B8000, 0x01BA0E19 };
    CMessageView* pView = OpenWith({ { MAPI_TO, "Ann", {} }, { MAPI_CC, "Bob", {} } },
        { StringValue(PR_SUBJECT, "Budget"), StringValue(PR_SENDER_NAME, "Cy Cole"),
            StringValue(PR_BODY, "Hello\r\nthere"), BoolValue(PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED, true),
            BoolValue(PR_READ_RECEIPT_REQUESTED, true), delivered });
    ASSERT_NE(pView, nullptr);
    CMessageDoc* pDoc = pView->GetDocument();
    EXPECT_STREQ(pDoc->GetTitle(), "Budget");
    EXPECT_EQ(Field(pView, IDC_SUBJECT), "Budget");
    EXPECT_EQ(Field(pView, IDC_FROM), "Cy Cole");
    CString strDate;
    // The expected date is the document's own formatting of the property, so the test does not
    // depend on locale or time zone; the check that it is not empty keeps two empty strings from
    // passing as equal.
    pDoc->GetDateProp(PR_MESSAGE_DELIVERY_TIME, &strDate);
    EXPECT_FALSE(strDate.IsEmpty());
    EXPECT_EQ(Field(pView, IDC_DATE), std::string(strDate));
    EXPECT_EQ(Field(pView, IDC_TO), "Ann");
    EXPECT_EQ(Field(pView, IDC_CC), "Bob");
    EXPECT_EQ(Field(pView, IDC_BODY), "Hello\r\nthere");
    EXPECT_FALSE(pDoc->IsModified()) << "filling the fields is no edit";

    // The Reports page loads when its tab is chosen, with the message's requests.
    pView->GetTabControl()->SetCurSel(1);
    // The boxes exist only once the page is loaded, so reading their states is pointless if this
    // fails.
    ASSERT_TRUE(pView->m_pgReports.IsLoaded());
    struct Check {
        int nID;
        UINT nState;
    } checks[] = {
        { IDC_REQUESTDR, BST_CHECKED },
        { IDC_REQUESTRN, BST_CHECKED }, // "Non-Receipt" holds the read-receipt request
        { IDC_REQUESTNRN, BST_UNCHECKED },
        { IDC_REQUESTNDR, BST_UNCHECKED },
        { IDC_CORRELATE, BST_UNCHECKED },
        { IDC_RETURNCONTENTS, BST_UNCHECKED },
    };
    for (const Check& c : checks)
        EXPECT_EQ(pView->IsDlgButtonChecked(c.nID), c.nState) << c.nID;
    EXPECT_FALSE(pDoc->IsModified());
    EXPECT_FALSE(pView->GetDlgItem(IDC_TO)->IsWindowVisible());

    // A click on a box is an edit; Save writes every request.
    pView->CheckDlgButton(IDC_RETURNCONTENTS, BST_CHECKED);
    // CheckDlgButton changes the state without notifying the parent, so the BN_CLICKED that marks
    // the document modified is sent separately.
    pView->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_RETURNCONTENTS, BN_CLICKED),
        reinterpret_cast<LPARAM>(pView->GetDlgItem(IDC_RETURNCONTENTS)->m_hWnd));
    EXPECT_TRUE(pDoc->IsModified());
    Command(pView, ID_FILE_SAVE);
    int b = 0;
    EXPECT_EQ(pDoc->GetBoolProp(PR_CONTENT_RETURN_REQUESTED, &b), S_OK);
    EXPECT_EQ(b, TRUE);
    // The message was stored without this property, so S_OK with FALSE shows that the save writes
    // cleared boxes too. The call before left b at TRUE, so the FALSE must come from this one.
    EXPECT_EQ(pDoc->GetBoolProp(PR_NON_RECEIPT_NOTIFICATION_REQUESTED, &b), S_OK);
    EXPECT_EQ(b, FALSE);
    EXPECT_EQ(pDoc->GetBoolProp(PR_READ_RECEIPT_REQUESTED, &b), S_OK);
    EXPECT_EQ(b, TRUE);
}

TEST_F(FormFieldsTest, ClosingAsksOnlyAfterAnEditAndYesKeepsWhatWasTyped)
{
    CMessageView* pView = NewForm();
    ASSERT_NE(pView, nullptr);
    AnswerBoxes({});
    Command(pView, ID_FILE_CLOSE);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(FormCount(), 0);

    pView = NewForm();
    ASSERT_NE(pView, nullptr);
    Type(pView, IDC_SUBJECT, "Notes");
    Type(pView, IDC_TO, "Ann");
    Type(pView, IDC_BODY, "typed, never saved by hand");
    Bytes eid;
    AnswerBoxes({ IDYES });
    CMessageDoc* pDoc = pView->GetDocument();
    // The message gets its identifier with its first save, inside the close.
    IMessage* pMsg = pDoc->m_pMsg;
    // The test's own reference keeps the message usable after the document has closed, so that its
    // identifier can be read then; the Release below balances it.
    pMsg->AddRef();
    Command(pView, ID_FILE_CLOSE);
    EXPECT_EQ(m_boxes, std::vector<std::string> { "Save Changes to Notes?" });
    EXPECT_EQ(FormCount(), 0);
    eid = EntryIdOf(pMsg);
    pMsg->Release();
    ASSERT_FALSE(eid.empty());
    // Opened anew, the message shows what reached the store and not what the closed window's
    // object held.
    IMessage* pStored = Reopen(eid);
    EXPECT_EQ(RawProp(pStored, PR_BODY).second, "typed, never saved by hand");
    EXPECT_EQ(Recipients(pStored), (std::vector<SRecip> { { MAPI_TO, "Ann", false } }));
    pStored->Release();
}

TEST_F(FormFieldsTest, CutAndCopyNeedABodySelectionAndPasteNeedsTextOnTheClipboard)
{
    CMessageView* pView = NewForm();
    ASSERT_NE(pView, nullptr);
    Type(pView, IDC_BODY, "Hello world");
    // Text left on the clipboard from elsewhere would enable Paste and spoil the first check.
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    ::CloseClipboard();

    // Equal start and end make a caret without a selection.
    pView->m_edtBody.SetSel(3, 3);
    EXPECT_FALSE(Enabled(ID_EDIT_CUT));
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE));

    pView->m_edtBody.SetSel(0, 5);
    EXPECT_TRUE(Enabled(ID_EDIT_CUT));
    EXPECT_TRUE(Enabled(ID_EDIT_COPY));
    Command(pView, ID_EDIT_COPY);
    EXPECT_TRUE(Enabled(ID_EDIT_PASTE));

    // The commands act on the body even while another field has the focus.
    pView->GetDlgItem(IDC_SUBJECT)->SetFocus();
    // 11 is the length of "Hello world", so the caret stands at the end and the copied "Hello" is
    // appended.
    pView->m_edtBody.SetSel(11, 11);
    Command(pView, ID_EDIT_PASTE);
    EXPECT_EQ(Field(pView, IDC_BODY), "Hello worldHello");
    // Six characters take in the space after "Hello", which leaves "worldHello".
    pView->m_edtBody.SetSel(0, 6);
    Command(pView, ID_EDIT_CUT);
    EXPECT_EQ(Field(pView, IDC_BODY), "worldHello");
    // The subject had the focus throughout; its staying empty shows that neither command reached
    // it.
    EXPECT_EQ(Field(pView, IDC_SUBJECT), "");
}

} // namespace
