// Tests of MAPI error reporting: the failure trace line (warnings, codes without a name, masked
// bits), throwing CMapiException through TRY/CATCH, and ReportError's message with the failing
// object's own error text, over a string table and a message-box hook the test installs.
#include "mapisupport/MAPIERR.h"

#include "mapi/Provider.h"
#include "platform/afx/DebugCapture.h"
#include "win/ResourceTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A property object whose GetLastError records what it was asked and either answers as the
// subsystem's objects do (the text remembered with SetLastError) or fails with m_hrFail.
class CErrorSource : public tlv::mapi::MAPIPropT<IMAPIProp> {
public:
    // The request is recorded before the failure check, so a test can see what was asked even when
    // the call is made to fail.
    STDMETHODIMP GetLastError(HRESULT hResult, ULONG ulFlags, LPMAPIERROR* lppMAPIError) override
    {
        ++m_cCalls;
        m_hrAsked = hResult;
        m_ulFlagsAsked = ulFlags;
        // Only a failure code in m_hrFail takes this path. It hands back a null error pointer, so
        // the caller gets no text to show or free.
        if (FAILED(m_hrFail)) {
            *lppMAPIError = nullptr;
            return m_hrFail;
        }
        return GetLastErrorImpl(hResult, ulFlags, lppMAPIError);
    }

    HRESULT m_hrFail = S_OK;
    int m_cCalls = 0;
    HRESULT m_hrAsked = S_OK;
    // Starts at a value no test expects, so reading 0 later proves that GetLastError ran and was
    // given zero flags.
    ULONG m_ulFlagsAsked = 0xFFFFFFFF;
};

// These two strings must stay above kStrings, which takes their data pointers and sizes during
// start-up in order of definition. They also serve as the expected texts, so a change here alters
// both sides of the comparison.
const std::string kUnexpected = "An unexpected error has occured. The operation could not be completed.";
const std::string kRename = "The object cannot be renamed.";

// The framework trace of a missing string; release builds have no framework trace.
#ifdef _DEBUG
const std::string kNoStringTrace = "ERROR: ReportMapiError could not load string id 4242\n";
#else
const std::string kNoStringTrace;
#endif

// Casts without copying, so the result is valid only while the string lives unmodified.
const BYTE* Bytes(const std::string& s)
{
    return reinterpret_cast<const BYTE*>(s.data());
}

// The second number is the id passed to ReportError: 49159 yields kRename, and 49158 is the
// fallback text. Id 4242 must stay absent, because the missing-string cases depend on it. Sizes
// leave out the terminating null.
const tlv::win::ResourceEntry kStrings[] = {
    { 6, 49158, Bytes(kUnexpected), DWORD(kUnexpected.size()) },
    { 6, 49159, Bytes(kRename), DWORD(kRename.size()) },
};

// What the last message box was asked to show.
struct SShownBox {
    int cShown = 0;
    std::string strText;
    // MB_OK and the expected help context are both 0, so these nonzero defaults keep a box that
    // was never shown from passing the checks.
    UINT nType = 0xFFFF;
    UINT nHelpContext = 0xFFFF;
};
// The hook is a plain function with no context argument, so its record has to be file-wide. SetUp
// clears it, and the table-driven test clears it again for each case.
SShownBox s_box;

int RecordBox(LPCSTR lpszText, UINT, UINT nType, UINT nHelpContext)
{
    ++s_box.cShown;
    // A std::string must not be built from a null pointer, so null text is recorded as a visible
    // marker.
    s_box.strText = lpszText ? lpszText : "(no text)";
    s_box.nType = nType;
    s_box.nHelpContext = nHelpContext;
    return 1; // the OK button
}

class MapiErrorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tlv::win::RegisterResourceTable(kStrings, std::size(kStrings));
        // The previous hook is kept so that TearDown can put it back, and later tests do not write
        // into s_box.
        m_pfnOldHook = AfxSetReportErrorHook(RecordBox);
        s_box = {};
        m_pobj = new CErrorSource;
    }
    void TearDown() override
    {
        // Gives up the reference that SetUp got from new.
        m_pobj->Release();
        AfxSetReportErrorHook(m_pfnOldHook);
        tlv::win::ClearResourceTables();
    }

    CErrorSource* m_pobj = nullptr;
    AfxReportErrorHook m_pfnOldHook = nullptr;
};

} // namespace

TEST(TraceMapiResult, WritesTheMaskedStatusAndItsName)
{
    struct Case {
        const char* pszWhat;
        const char* pszName;
        // Unsigned, because a constant such as 0x8004010B does not fit a signed 32-bit HRESULT and
        // would be a narrowing error in the braces below.
        ULONG ulResult;
        const char* pszExpected;
    };
    // Bits 20 to 30 are cleared and bit 31 is kept, so a failure stays a failure and a warning a
    // warning: 0xFFF40113 becomes 0x80040113, and 0x7FF40481 becomes 0x00040481.
    const Case cases[] = {
        { "named failure", "SetColumns", 0x8004010B, "SetColumns returns 0x8004010B MAPI_E_BUSY\r\n" },
        { "warning", "GetProps", 0x00040380, "GetProps returns 0x00040380 MAPI_W_ERRORS_RETURNED\r\n" },
        { "no name: the digits twice", "GetSelEntryID", 0x80070005,
            "GetSelEntryID returns 0x80070005 80070005\r\n" },
        { "bit 20 set", "OpenEntry", 0x8014010F, "OpenEntry returns 0x8004010F MAPI_E_NOT_FOUND\r\n" },
        { "bits 20 to 30 set", "Logon", 0xFFF40113, "Logon returns 0x80040113 MAPI_E_USER_CANCEL\r\n" },
        { "masked warning", "QueryRows", 0x7FF40481,
            "QueryRows returns 0x00040481 MAPI_W_POSITION_CHANGED\r\n" },
    };
    for (const Case& c : cases) {
        // A new capture for each case, so the text compared is that case's line alone.
        DebugCapture capture;
        TraceMapiResult(c.pszName, static_cast<HRESULT>(c.ulResult));
        EXPECT_EQ(capture.Text(), c.pszExpected) << c.pszWhat;
    }
}

TEST(CMapiException, StartsEmptyAndIsAnException)
{
    CMapiException e;
    EXPECT_EQ(e.m_sc, 0);
    EXPECT_EQ(e.m_ulObjType, 5);
    EXPECT_EQ(e.m_pobj, nullptr);
    EXPECT_TRUE(e.IsKindOf(RUNTIME_CLASS(CException)));
    EXPECT_STREQ(e.GetRuntimeClass()->m_lpszClassName, "CMapiException");
}

TEST_F(MapiErrorTest, ThrowCarriesTheMaskedStatusToTheHandler)
{
    // Must exist before the throw, since the debug trace is written while the exception is being
    // constructed.
    DebugCapture capture;
    // The handler copies the fields into these locals because the exception is deleted before the
    // checks run. The thrown 0x8034010B has bits 20 and 21 set; with them cleared it is
    // 0x8004010B, MAPI_E_BUSY.
    LONG scCaught = 0;
    IMAPIProp* pobjCaught = nullptr;
    int ulObjTypeCaught = 0;
    TRY
    {
        AfxThrowMapiException(static_cast<HRESULT>(0x8034010B), m_pobj, MAPI_FOLDER);
    }
    CATCH(CMapiException, e)
    {
        scCaught = e->m_sc;
        pobjCaught = e->m_pobj;
        ulObjTypeCaught = e->m_ulObjType;
        e->Delete();
    }
    END_CATCH
    EXPECT_EQ(scCaught, MAPI_E_BUSY);
    EXPECT_EQ(pobjCaught, m_pobj);
    EXPECT_EQ(ulObjTypeCaught, int(MAPI_FOLDER));
#ifdef _DEBUG
    EXPECT_EQ(capture.Text(), "Warning: constructing CMapiException, scode = MAPI_E_BUSY\n");
#endif
}

TEST_F(MapiErrorTest, ReportErrorComposesItsMessage)
{
    struct Case {
        const char* pszWhat;
        UINT nIDPrompt;
        bool fObject;
        // The exception's status is MAPI_E_BUSY in every case, so a text kept for any other result
        // must not appear in the message.
        HRESULT hrLast; // the result the object keeps a text for
        const char* pszLastError; // that text; null keeps none
        HRESULT hrFail; // GetLastError's own failure, S_OK when it answers
        std::string strExpected;
        std::string strTrace;
    };
    const Case cases[] = {
        { "no object", 49159, false, S_OK, nullptr, S_OK, kRename, "" },
        { "object's text appended", 49159, true, MAPI_E_BUSY, "The folder is in use.", S_OK,
            kRename + "\r\n\r\nThe folder is in use.", "" },
        { "object has nothing to say", 49159, true, MAPI_E_NOT_FOUND, nullptr, S_OK, kRename, "" },
        { "object's text is for another status", 49159, true, MAPI_E_NOT_FOUND, "Not there.", S_OK, kRename,
            "" },
        { "object cannot say", 49159, true, S_OK, nullptr, MAPI_E_NO_SUPPORT, kRename,
            "GetLastError returns 0x80040102 MAPI_E_NO_SUPPORT\r\n" },
        { "missing string falls back", 4242, false, S_OK, nullptr, S_OK, kUnexpected, kNoStringTrace },
        { "missing string with the object's text", 4242, true, MAPI_E_BUSY, "The folder is in use.", S_OK,
            kUnexpected + "\r\n\r\nThe folder is in use.", kNoStringTrace },
    };
    for (const Case& c : cases) {
        // A new object for each case starts with no remembered text and a call count of zero.
        CErrorSource* pobj = new CErrorSource;
        if (c.pszLastError)
            pobj->SetLastError(c.hrLast, c.pszLastError);
        pobj->m_hrFail = c.hrFail;
        CMapiException e;
        e.m_sc = MAPI_E_BUSY;
        e.m_pobj = c.fObject ? pobj : nullptr;
        s_box = {};
        {
            // The inner scope limits the capture to ReportError's own output.
            DebugCapture capture;
            e.ReportError(c.nIDPrompt);
            EXPECT_EQ(capture.Text(), c.strTrace) << c.pszWhat;
        }
        EXPECT_EQ(s_box.cShown, 1) << c.pszWhat;
        EXPECT_EQ(s_box.strText, c.strExpected) << c.pszWhat;
        EXPECT_EQ(s_box.nType, UINT(MB_OK)) << c.pszWhat;
        EXPECT_EQ(s_box.nHelpContext, 0u) << c.pszWhat;
        // The object is asked exactly once, even when it fails or has no text, and not at all when
        // the exception carries no object.
        EXPECT_EQ(pobj->m_cCalls, c.fObject ? 1 : 0) << c.pszWhat;
        pobj->Release();
    }
}

TEST_F(MapiErrorTest, ReportErrorAsksForTheMaskedStatusWithNoFlags)
{
    m_pobj->SetLastError(MAPI_E_COLLISION, "A folder of that name exists.");
    CMapiException e;
    // Set directly rather than through AfxThrowMapiException, so the masking seen here is
    // ReportError's own: 0x80740604 becomes 0x80040604, MAPI_E_COLLISION. Unmasked, it would not
    // match the status the text was stored under.
    e.m_sc = static_cast<LONG>(0x80740604); // bits 20 to 30 not yet cleared
    e.m_pobj = m_pobj;
    e.m_ulObjType = MAPI_ABCONT; // asked the same way whatever the type
    e.ReportError(49159);
    EXPECT_EQ(m_pobj->m_hrAsked, MAPI_E_COLLISION);
    EXPECT_EQ(m_pobj->m_ulFlagsAsked, 0u);
    EXPECT_EQ(s_box.strText, kRename + "\r\n\r\nA folder of that name exists.");
}

TEST_F(MapiErrorTest, RenamePatternReportsTheThrownFailure)
{
    m_pobj->SetLastError(MAPI_E_COLLISION, "A folder of that name exists.");
    TRY
    {
        AfxThrowMapiException(MAPI_E_COLLISION, m_pobj, 5);
    }
    CATCH(CMapiException, e)
    {
        e->ReportError(49159);
        e->Delete();
    }
    // Handlers are tried in order, so the base class has to come second; placed first, it would
    // also take the CMapiException.
    AND_CATCH(CException, e)
    {
        ADD_FAILURE() << "a CMapiException reaches its own handler";
        e->Delete();
    }
    END_CATCH
    EXPECT_EQ(s_box.cShown, 1);
    EXPECT_EQ(s_box.strText, kRename + "\r\n\r\nA folder of that name exists.");
}
