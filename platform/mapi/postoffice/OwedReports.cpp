// Pending receipt flags on arrival, and taking a receipt's debt through the store.
#include "mapi/postoffice/OwedReports.h"

#include "mapi/MapiFlags.h"
#include "mapi/postoffice/StoreImage.h"
#include "mapi/store/StoreProvider.h"

namespace tlv::mapi::postoffice {

ULONG PendingReportFlags(const tlv::mapi::PropBag& props)
{
    ULONG flags = 0;
    if (IsReportRequested(props, ReportKind::Receipt))
        flags |= MSGFLAG_RN_PENDING;
    if (IsReportRequested(props, ReportKind::NonReceipt))
        flags |= MSGFLAG_NRN_PENDING;
    return flags;
}

HRESULT HrTakeOwedReport(IMessage* lpMessage, ReportKind kind, SMessageImage& original)
{
    if (kind != ReportKind::Receipt && kind != ReportKind::NonReceipt)
        return MAPI_E_INVALID_PARAMETER;
    ULONG flags = 0;
    if (HRESULT hr = HrReadMessageImage(lpMessage, original, &flags, AttachmentData::Omitted); FAILED(hr))
        return hr;
    const ULONG pending = kind == ReportKind::Receipt ? MSGFLAG_RN_PENDING : MSGFLAG_NRN_PENDING;
    if (!IsReportRequested(original.props, kind) || !(flags & pending))
        return S_FALSE;
    // Whichever is sent, the other is owed no more: a message read was not deleted unread, and one
    // deleted unread is not read later.
    HRESULT hr
        = tlv::mapi::store::HrClaimMessageFlags(lpMessage, pending, MSGFLAG_RN_PENDING | MSGFLAG_NRN_PENDING);
    return hr == MAPI_E_OBJECT_CHANGED ? S_FALSE : hr;
}

} // namespace tlv::mapi::postoffice
