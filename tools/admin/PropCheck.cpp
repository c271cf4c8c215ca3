// Problem arrays of SetProps and error values of GetProps, turned into what the user reads.
#include "PropCheck.h"

#include "ComPtr.h"
#include "Report.h"

#include <cstdio>

namespace tlv::admin {
namespace {

struct STagName {
    ULONG ulPropTag;
    const char* name;
};

#define TLV_TAG(tag)                                                                                         \
    {                                                                                                        \
        tag, #tag                                                                                            \
    }
const STagName s_atnNames[] = {
    TLV_TAG(PR_MESSAGE_CLASS),
    TLV_TAG(PR_SUBJECT),
    TLV_TAG(PR_BODY),
    TLV_TAG(PR_PRIORITY),
    TLV_TAG(PR_IMPORTANCE),
    TLV_TAG(PR_SENSITIVITY),
    TLV_TAG(PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED),
    TLV_TAG(PR_ORIGINATOR_NON_DELIVERY_REPORT_REQUESTED),
    TLV_TAG(PR_READ_RECEIPT_REQUESTED),
    TLV_TAG(PR_NON_RECEIPT_NOTIFICATION_REQUESTED),
    TLV_TAG(PR_CONTENT_RETURN_REQUESTED),
    TLV_TAG(PR_SENTMAIL_ENTRYID),
    TLV_TAG(PR_DELETE_AFTER_SUBMIT),
    TLV_TAG(PR_ATTACH_METHOD),
    TLV_TAG(PR_ATTACH_FILENAME),
    TLV_TAG(PR_ATTACH_LONG_FILENAME),
    TLV_TAG(PR_ATTACH_DATA_BIN),
    TLV_TAG(PR_DISPLAY_NAME),
    TLV_TAG(PR_RENDERING_POSITION),
    TLV_TAG(PR_SENDER_NAME),
    TLV_TAG(PR_SENDER_EMAIL_ADDRESS),
    TLV_TAG(PR_SENDER_ADDRTYPE),
    TLV_TAG(PR_SENT_REPRESENTING_NAME),
    TLV_TAG(PR_SENT_REPRESENTING_EMAIL_ADDRESS),
    TLV_TAG(PR_MESSAGE_DELIVERY_TIME),
    TLV_TAG(PR_CLIENT_SUBMIT_TIME),
    TLV_TAG(PR_MESSAGE_FLAGS),
    TLV_TAG(PR_RECEIVED_BY_NAME),
    TLV_TAG(PR_RECEIVED_BY_EMAIL_ADDRESS),
    TLV_TAG(PR_MESSAGE_TO_ME),
    TLV_TAG(PR_IPM_SUBTREE_ENTRYID),
    TLV_TAG(PR_IPM_WASTEBASKET_ENTRYID),
    TLV_TAG(PR_IPM_OUTBOX_ENTRYID),
    TLV_TAG(PR_IPM_SENTMAIL_ENTRYID),
};
#undef TLV_TAG

} // namespace

std::string PropTagName(ULONG ulPropTag)
{
    for (const STagName& t : s_atnNames)
        if (PROP_ID(t.ulPropTag) == PROP_ID(ulPropTag))
            return t.name;
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(ulPropTag));
    return buf;
}

HRESULT HrSetPropsChecked(IMAPIProp* lpProp, ULONG cValues, LPSPropValue lpProps, std::string& problem)
{
    problem.clear();
    MapiBuffer<SPropProblemArray> problems;
    HRESULT hr = lpProp->SetProps(cValues, lpProps, problems.put());
    if (FAILED(hr))
        return hr;
    HRESULT first = S_OK;
    if (problems) {
        for (ULONG i = 0; i < problems->cProblem; ++i) {
            const SPropProblem& p = problems->aProblem[i];
            problem += (problem.empty() ? "" : ", ") + PropTagName(p.ulPropTag) + " (" + StatusName(p.scode)
                + ")";
            if (first == S_OK)
                first = FAILED(p.scode) ? p.scode : MAPI_E_CALL_FAILED;
        }
    }
    // A warning without a problem array still means something was not kept.
    if (first == S_OK && hr != S_OK) {
        first = MAPI_E_CALL_FAILED;
        problem = StatusName(hr);
    }
    return first;
}

std::string UnreadableProps(const SPropValue* lpProps, ULONG cValues)
{
    std::string out;
    for (ULONG i = 0; i < cValues; ++i) {
        const SPropValue& v = lpProps[i];
        if (PROP_TYPE(v.ulPropTag) == PT_ERROR && v.Value.err != MAPI_E_NOT_FOUND)
            out += (out.empty() ? "" : ", ") + PropTagName(v.ulPropTag) + " (" + StatusName(v.Value.err)
                + ")";
    }
    return out;
}

} // namespace tlv::admin
