// Property tags the Internet mail providers use beyond the shared tag list: the identifiers of the
// conversation a message belongs to, an attachment's media type and content identifier, the HTML
// body, and the X.400 diagnostic codes that delivery status codes map to.
#pragma once

#include "mapi/PropTags.h"
#include "mapi/postoffice/TransportProps.h"

// "<id@host>" of the message this one answers, and the identifiers of its thread, space-separated.
#define PR_IN_REPLY_TO_ID PROP_TAG(PT_TSTRING, 0x1042)
#define PR_INTERNET_REFERENCES PROP_TAG(PT_TSTRING, 0x1039)
// The HTML body, as the bytes of UTF-8 text.
#define PR_HTML PROP_TAG(PT_BINARY, 0x1013)
// An attachment's media type ("image/png") and its Content-ID without angle brackets.
#define PR_ATTACH_MIME_TAG PROP_TAG(PT_TSTRING, 0x370E)
#define PR_ATTACH_CONTENT_ID PROP_TAG(PT_TSTRING, 0x3712)

// PR_NDR_DIAG_CODE values beyond the post office's own (X.411 numbering).
#define MAPI_DIAG_OR_NAME_AMBIGUOUS ((LONG)1)
#define MAPI_DIAG_MTS_CONGESTED ((LONG)2)
#define MAPI_DIAG_LOOP_DETECTED ((LONG)3)
#define MAPI_DIAG_MAXIMUM_TIME_EXPIRED ((LONG)5)
#define MAPI_DIAG_CONTENT_TOO_LONG ((LONG)7)
#define MAPI_DIAG_IMPRACTICAL_TO_CONVERT ((LONG)8)
#define MAPI_DIAG_PROHIBITED_TO_CONVERT ((LONG)9)
#define MAPI_DIAG_CONTENT_TYPE_UNSUPPORTED ((LONG)15)
#define MAPI_DIAG_TOO_MANY_RECIPIENTS ((LONG)16)
// PR_NDR_REASON_CODE: the content could not be converted.
#define MAPI_REASON_CONVERSION_NOT_PERFORMED ((LONG)2)

// The address a disposition notification goes to (Disposition-Notification-To), exactly as the
// message named it.
#define PR_TLV_RECEIPT_TO PROP_TAG(PT_TSTRING, 0x6710)
