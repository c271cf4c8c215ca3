// The Message Options dialog against the real store through the message window: what it shows for
// new and stored messages, what OK writes (all ten Delivery values) and Cancel does not, the form's
// Reports page in step with it, the save-copy flag, and the Content page changing nothing.
#include "DialogScript.h"
#include "FormFixture.h"
#include "controls/TAB.h"

#include <map>

namespace {

using Script = CDialogScript;

// The Delivery page as the dialog shows it.
struct SDelivery {
    // The three group values are zero-based positions within their group, so High importance is 2.
    // Messages from the store use the same scale, which lets a page that was read and a stored
    // message be compared directly.
    int nPriority; // the checked button of the group, -1 for none
    int nImportance;
    int nSensitivity;
    bool fSaveCopy;
    // The order of these fields matters: ReadDelivery, StoredDelivery and the expected values in
    // the tests fill them by position. Two flags exchanged here would still compile and would
    // compare the wrong boxes.
    bool fCorrelate, fDR, fNDR, fRN, fNRN, fReturn;
    bool operator==(const SDelivery&) const = default;
};

// Lets a failed comparison print both pages. The six report flags run together as digits in field
// order: delivery report and read receipt alone give "reports 010100".
std::ostream& operator<<(std::ostream& os, const SDelivery& d)
{
    return os << "{" << d.nPriority << ", " << d.nImportance << ", " << d.nSensitivity << ", copy "
              << d.fSaveCopy << ", reports " << d.fCorrelate << d.fDR << d.fNDR << d.fRN << d.fNRN
              << d.fReturn << "}";
}

// Gives the position of the first checked button among c buttons whose ids follow one another from
// nFirst: 2 for the third, -1 when none is checked. A group with a gap in its ids can't be read
// this way.
int CheckedOf(HWND h, int nFirst, int c)
{
    for (int i = 0; i < c; ++i)
        if (::IsDlgButtonChecked(h, nFirst + i) == BST_CHECKED)
            return i;
    return -1;
}

bool Checked(HWND h, int nID)
{
    return ::IsDlgButtonChecked(h, nID) == BST_CHECKED;
}

// The radio groups' ids are not in one run: importance High is 1041.
SDelivery ReadDelivery(HWND h)
{
    // Each button is asked by its own id, but the result keeps CheckedOf's scale of 0 to 2, with
    // -1 for none, so it compares directly with PR_IMPORTANCE.
    int nImportance = Checked(h, IDC_IMPORTANCE_LOW) ? 0
        : Checked(h, IDC_IMPORTANCE_NORMAL)          ? 1
        : Checked(h, IDC_IMPORTANCE_HIGH)            ? 2
                                                     : -1;
    // Priority has three buttons and sensitivity four, so these give 0 to 2 and 0 to 3. The boxes
    // follow in the field order of SDelivery.
    return { CheckedOf(h, IDC_PRIORITY_LOW, 3), nImportance, CheckedOf(h, IDC_SENSITIVITY_NORMAL, 4),
        Checked(h, IDC_SAVECOPY), Checked(h, IDC_CORRELATE), Checked(h, IDC_REQUESTDR),
        Checked(h, IDC_REQUESTNDR), Checked(h, IDC_REQUESTRN), Checked(h, IDC_REQUESTNRN),
        Checked(h, IDC_RETURNCONTENTS) };
}

// Acts as a user's click: the button changes its state and notifies the dialog. On a check box it
// toggles, so the result depends on the state before; a box that is already ticked goes off.
void Click(HWND h, int nID)
{
    ::SendDlgItemMessage(h, nID, BM_CLICK, 0, 0);
}

// Adds to the form fixture a way to run the dialog and two ways to read the message behind it:
// StoredDelivery for the ten Delivery values and Snapshot for the whole property set. Both go to
// the message itself, so they check what was written and not what a window shows.
class OptionsTest : public FormTest {
protected:
    // The Options command with steps run on the dialog (which they end).
    static void RunOptions(CMessageView* pView, std::function<void(HWND)> steps)
    {
        // The script has to be in place before the command is sent, since the steps must have run
        // by the time Command returns. Callers rely on this too: they capture locals by reference
        // and read them straight afterwards.
        Script script(std::move(steps));
        Command(pView, ID_MESSAGE_OPTIONS);
        // Without this check a command that opened no dialog could go unnoticed, because the
        // callers' variables would just keep their starting values.
        EXPECT_TRUE(script.Ran());
        EXPECT_TRUE(script.m_boxes.empty());
    }

    // A long property: its value, or nothing when the message has none of that type.
    static std::optional<LONG> LongProp(IMessage* pMsg, ULONG ulPropTag)
    {
        SizedSPropTagArray(1, tags) = { 1, { ulPropTag } };
        ULONG c = 0;
        LPSPropValue pval = nullptr;
        std::optional<LONG> result;
        // GetProps succeeds with a warning when the property is missing and gives back a tag of
        // type PT_ERROR in its place. Comparing the tag is therefore what tells an absent value
        // from a stored one.
        if (SUCCEEDED(pMsg->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &c, &pval)) && pval->ulPropTag == ulPropTag)
            result = pval->Value.l;
        MAPIFreeBuffer(pval);
        return result;
    }

    // What the dialog stores, read from the message as a Delivery page would show it (a boolean
    // that is absent reads false).
    static SDelivery StoredDelivery(CMessageView* pView)
    {
        IMessage* pMsg = pView->GetDocument()->m_pMsg;
        auto b = [&](ULONG tag) { return LongProp(pMsg, tag).value_or(0) != 0; };
        // An absent number reads as 99, which is neither a button position nor the -1 of an
        // unchecked group, so it can't pass for a stored value. The save copy comes from the
        // document's flag, not from a property read here.
        return { int(LongProp(pMsg, PR_PRIORITY).value_or(99)),
            int(LongProp(pMsg, PR_IMPORTANCE).value_or(99)), int(LongProp(pMsg, PR_SENSITIVITY).value_or(99)),
            pView->GetDocument()->GetSaveCopyFlag() != FALSE, b(PR_CORRELATE),
            b(PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED), b(PR_ORIGINATOR_NON_DELIVERY_REPORT_REQUESTED),
            b(PR_READ_RECEIPT_REQUESTED), b(PR_NON_RECEIPT_NOTIFICATION_REQUESTED),
            b(PR_CONTENT_RETURN_REQUESTED) };
    }

    // Every property of the message as tag and bytes of its value, for comparing before and after.
    static std::map<ULONG, std::string> Snapshot(IMessage* pMsg)
    {
        std::map<ULONG, std::string> result;
        ULONG c = 0;
        LPSPropValue pvals = nullptr;
        // A null tag array asks for all the properties of the message, so one that was added or
        // removed shows up as a different set of keys.
        EXPECT_TRUE(SUCCEEDED(pMsg->GetProps(nullptr, 0, &c, &pvals)));
        for (ULONG i = 0; i < c; ++i) {
            const SPropValue& v = pvals[i];
            std::string str;
            switch (PROP_TYPE(v.ulPropTag)) {
            case PT_STRING8:
                str = v.Value.lpszA;
                break;
            case PT_BINARY:
                // Taken with its length, since an identifier may contain zero bytes that would end
                // a C string early.
                str.assign(reinterpret_cast<const char*>(v.Value.bin.lpb), v.Value.bin.cb);
                break;
            case PT_LONG:
            case PT_BOOLEAN:
                str = std::to_string(v.Value.l);
                break;
            default:
                // For other types, such as times, just the presence of the tag is compared; a new
                // value under an existing tag would not be noticed.
                str = "(other)";
            }
            result[v.ulPropTag] = str;
        }
        MAPIFreeBuffer(pvals);
        return result;
    }
};

TEST_F(OptionsTest, ANewMessageShowsTheFirstButtonsAndOKWritesZeros)
{
    CMessageView* pView = NewForm();
    ASSERT_NE(pView, nullptr);
    // Cleared first so that the modified flag tested at the end can come only from the dialog's
    // OK.
    pView->GetDocument()->SetModifiedFlag(FALSE);
    std::string strCaption;
    // These starting values equal the expected page, so the comparison below proves something only
    // because RunOptions also checks that the steps ran.
    SDelivery shown {};
    RunOptions(pView, [&](HWND h) {
        char sz[64] = {};
        ::GetWindowText(h, sz, sizeof sz);
        strCaption = sz;
        EXPECT_EQ(static_cast<CTab*>(CWnd::FromHandle(::GetDlgItem(h, IDC_TAB)))->GetCount(), 2);
        shown = ReadDelivery(h);
        Script::Press(h, IDOK);
    });
    EXPECT_EQ(strCaption, "Message Options");
    EXPECT_EQ(shown, (SDelivery { 0, 0, 0, false, false, false, false, false, false, false }));
    IMessage* pMsg = pView->GetDocument()->m_pMsg;
    // An absent property gives an empty optional, which is not equal to 0. These lines thus
    // require a zero that was really written.
    EXPECT_EQ(LongProp(pMsg, PR_PRIORITY), 0);
    EXPECT_EQ(LongProp(pMsg, PR_IMPORTANCE), 0);
    EXPECT_EQ(LongProp(pMsg, PR_SENSITIVITY), 0);
    // All ten are written, the flags as FALSE and the save copy as an empty identifier.
    for (ULONG tag :
        { PR_CORRELATE, PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED, PR_ORIGINATOR_NON_DELIVERY_REPORT_REQUESTED,
            PR_READ_RECEIPT_REQUESTED, PR_NON_RECEIPT_NOTIFICATION_REQUESTED, PR_CONTENT_RETURN_REQUESTED })
        EXPECT_EQ(LongProp(pMsg, tag), 0) << std::hex << tag;
    // The tag shows that the property exists, as an absent one would come back as PT_ERROR; the
    // next line then shows that its value is empty.
    EXPECT_EQ(RawProp(pMsg, PR_SENTMAIL_ENTRYID).first, PR_SENTMAIL_ENTRYID);
    EXPECT_TRUE(BinaryProp(pMsg, PR_SENTMAIL_ENTRYID).empty());
    EXPECT_TRUE(pView->GetDocument()->IsModified());
}

TEST_F(OptionsTest, StoredValuesAreShownAndWrittenBackUnchanged)
{
    // The values shown serve twice: as what the dialog must display and as what the message must
    // hold after OK. In the first case importance and sensitivity are not stored, yet 0 is
    // expected for both afterwards, because OK writes the first button that the page displayed.
    struct Case {
        const char* name;
        std::vector<SPropValue> values;
        SDelivery shown;
    } cases[] = {
        { "a priority of another program, -1", { LongValue(PR_PRIORITY, -1) },
            { -1, 0, 0, false, false, false, false, false, false, false } },
        { "the highest of each",
            { LongValue(PR_PRIORITY, 2), LongValue(PR_IMPORTANCE, 2), LongValue(PR_SENSITIVITY, 3),
                BoolValue(PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED, true),
                BoolValue(PR_READ_RECEIPT_REQUESTED, true) },
            { 2, 2, 3, false, false, true, false, true, false, false } },
        { "normal, with the other reports",
            { LongValue(PR_PRIORITY, 1), LongValue(PR_IMPORTANCE, 1), LongValue(PR_SENSITIVITY, 1),
                BoolValue(PR_CORRELATE, true), BoolValue(PR_ORIGINATOR_NON_DELIVERY_REPORT_REQUESTED, true),
                BoolValue(PR_NON_RECEIPT_NOTIFICATION_REQUESTED, true),
                BoolValue(PR_CONTENT_RETURN_REQUESTED, true) },
            { 1, 1, 1, false, true, false, true, false, true, true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IMessage* pMsg = NewMessage(c.values);
        // The identifier must be read before the reference is released; the form then opens the
        // saved message from the store by it.
        Bytes eid = EntryIdOf(pMsg);
        pMsg->Release();
        CMessageView* pView = OpenForm(eid);
        ASSERT_NE(pView, nullptr);
        SDelivery shown {};
        RunOptions(pView, [&](HWND h) {
            shown = ReadDelivery(h);
            Script::Press(h, IDOK);
        });
        EXPECT_EQ(shown, c.shown);
        // Unchecked, a group gives back -1: the stored -1 stays.
        EXPECT_EQ(StoredDelivery(pView), c.shown);
        // With the flag cleared, the close has no changes to ask about, and the next case starts
        // without this window.
        pView->GetDocument()->SetModifiedFlag(FALSE);
        Command(pView, ID_FILE_CLOSE);
    }
}

TEST_F(OptionsTest, OKWritesTheChoicesAndTheFormsReportsFollowCancelWritesNothing)
{
    CMessageView* pView = NewForm();
    ASSERT_NE(pView, nullptr);
    // A box ticked on the form's Reports page reaches the dialog.
    pView->GetTabControl()->SetCurSel(1);
    pView->CheckDlgButton(IDC_REQUESTDR, BST_CHECKED);
    // CheckDlgButton changes just the look of the box and sends no notification. The click message
    // is sent by hand so that the form acts on it.
    pView->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_REQUESTDR, BN_CLICKED),
        reinterpret_cast<LPARAM>(pView->GetDlgItem(IDC_REQUESTDR)->m_hWnd));
    SDelivery shown {};
    RunOptions(pView, [&](HWND h) {
        shown = ReadDelivery(h);
        Click(h, IDC_PRIORITY_HIGH);
        Click(h, IDC_IMPORTANCE_HIGH);
        Click(h, IDC_SENSITIVITY_PRIVATE);
        Click(h, IDC_REQUESTDR); // off again
        Click(h, IDC_REQUESTNRN); // "Receipt"
        Script::Press(h, IDOK);
    });
    EXPECT_TRUE(shown.fDR);
    // Positions, not ids: the third button of each group, and "Receipt" as the only flag. The
    // delivery report is false because one click turned off the box that came ticked from the
    // form.
    const SDelivery chosen { 2, 2, 2, false, false, false, false, false, true, false };
    EXPECT_EQ(StoredDelivery(pView), chosen);
    EXPECT_EQ(pView->IsDlgButtonChecked(IDC_REQUESTDR), UINT(BST_UNCHECKED));
    EXPECT_EQ(pView->IsDlgButtonChecked(IDC_REQUESTNRN), UINT(BST_CHECKED));

    // The next run starts from the message; Cancel leaves it as it was.
    RunOptions(pView, [&](HWND h) {
        shown = ReadDelivery(h);
        // Each of these differs from the values chosen before, so a write despite Cancel would
        // show, for example as priority 0 instead of 2.
        Click(h, IDC_PRIORITY_LOW);
        Click(h, IDC_SAVECOPY);
        Click(h, IDC_RETURNCONTENTS);
        Script::Press(h, IDCANCEL);
    });
    EXPECT_EQ(shown, chosen);
    EXPECT_EQ(StoredDelivery(pView), chosen);
    EXPECT_EQ(pView->IsDlgButtonChecked(IDC_RETURNCONTENTS), UINT(BST_UNCHECKED));
}

TEST_F(OptionsTest, TheSaveCopyBoxWritesTheSentMailIdentifierOrAnEmptyOne)
{
    CMessageView* pView = NewForm();
    ASSERT_NE(pView, nullptr);
    IMessage* pMsg = pView->GetDocument()->m_pMsg;
    const BYTE* pbSent = reinterpret_cast<const BYTE*>(theApp.m_pEntryIDSentMail);
    const Bytes sentMail(pbSent, pbSent + theApp.m_cbEntryIDSentMail);
    // An empty identifier here would make the two steps below expect the same value, and the test
    // could not tell them apart.
    ASSERT_FALSE(sentMail.empty());
    struct Step {
        // The order of the steps matters, since both run on the same message: the first finds the
        // box clear and ticks it, the second finds it ticked by the first and clears it.
        bool fShownBefore;
        Bytes stored;
    } steps[] = { { false, sentMail }, { true, {} } };
    for (const Step& s : steps) {
        // Starts as the opposite of what is expected, so a value that was not read fails the
        // comparison.
        bool fShown = !s.fShownBefore;
        RunOptions(pView, [&](HWND h) {
            fShown = Checked(h, IDC_SAVECOPY);
            Click(h, IDC_SAVECOPY);
            Script::Press(h, IDOK);
        });
        EXPECT_EQ(fShown, s.fShownBefore);
        EXPECT_EQ(RawProp(pMsg, PR_SENTMAIL_ENTRYID).first, PR_SENTMAIL_ENTRYID);
        EXPECT_EQ(BinaryProp(pMsg, PR_SENTMAIL_ENTRYID), s.stored);
    }
}

TEST_F(OptionsTest, TheContentPageChangesNothingAndStartsAfreshOnEveryRun)
{
    CMessageView* pView = NewForm();
    ASSERT_NE(pView, nullptr);
    IMessage* pMsg = pView->GetDocument()->m_pMsg;
    // A first OK writes the Delivery values; after that an OK with the same ones changes nothing.
    RunOptions(pView, [](HWND h) { Script::Press(h, IDOK); });
    const std::map<ULONG, std::string> before = Snapshot(pMsg);

    auto showContent
        = [](HWND h) { static_cast<CTab*>(CWnd::FromHandle(::GetDlgItem(h, IDC_TAB)))->SetCurSel(1); };
    // The second run is what shows the fresh start: the first leaves everything on the page
    // changed before its OK.
    for (int nRun = 0; nRun < 2; ++nRun) {
        SCOPED_TRACE(nRun);
        std::vector<std::string> conversions;
        // CB_GETCURSEL gives -1 for no selection, so -2 can only mean that the steps did not read
        // it.
        int iConversion = -2;
        bool fAnyChecked = true;
        bool fDeliveryHidden = false;
        RunOptions(pView, [&](HWND h) {
            showContent(h);
            // A button of the Delivery page stands for the whole page; its being hidden shows that
            // selecting the tab really switched pages.
            fDeliveryHidden = !::IsWindowVisible(::GetDlgItem(h, IDC_PRIORITY_LOW));
            const int c = int(::SendDlgItemMessage(h, IDC_CONVERSION, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < c; ++i) {
                char sz[64] = {};
                ::SendDlgItemMessage(
                    h, IDC_CONVERSION, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(sz));
                conversions.push_back(sz);
            }
            // Read before the page is changed below. The first run leaves entry 7, "Teletex to
            // IA5", selected, so 0 on the second run means that the choice was not kept.
            iConversion = int(::SendDlgItemMessage(h, IDC_CONVERSION, CB_GETCURSEL, 0, 0));
            fAnyChecked = false;
            for (int nID : { IDC_NOCONVERSION, IDC_NODATALOSS, IDC_NODLEXPANSION, IDC_NOREDIRECTION })
                fAnyChecked = fAnyChecked || Checked(h, nID);
            // Everything the page offers, changed.
            ::SendDlgItemMessage(h, IDC_CONVERSION, CB_SETCURSEL, 7, 0);
            for (int nID : { IDC_NOCONVERSION, IDC_NODATALOSS, IDC_NODLEXPANSION, IDC_NOREDIRECTION })
                Click(h, nID);
            for (int nID : { IDC_EXPIRES, IDC_REPLYBY, IDC_DEFERUNTIL, IDC_DELIVERBY })
                ::SetDlgItemText(h, nID, "31/12/2026 10:00:00");
            // OK and not Cancel, so an unchanged message can't be put down to a cancelled dialog.
            Script::Press(h, IDOK);
        });
        EXPECT_TRUE(fDeliveryHidden);
        EXPECT_EQ(conversions,
            (std::vector<std::string> { "(None)", "IA5 to G3 Fax", "IA5 to G4 Fax", "IA5 to Teletex",
                "IA5 to Videotex", "Teletex to G3 Fax", "Teletex to G4 Fax", "Teletex to IA5",
                "Teletex to Videotex", "Videotex to IA5", "Videotex to Teletex" }));
        EXPECT_EQ(iConversion, 0);
        EXPECT_FALSE(fAnyChecked);
        // Both runs are compared with the one snapshot taken before the loop, so a change made by
        // either would show.
        EXPECT_EQ(Snapshot(pMsg), before);
    }
}

} // namespace
