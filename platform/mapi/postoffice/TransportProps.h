// Property tags and codes of the post office transport that the shared tag list does not carry:
// the internet-style message identifier, and the reason and diagnostic codes of non-delivery
// reports in their X.400 numbering.
#pragma once

#include "mapi/PropTags.h"

// A unique identifier of the message, "<hex@domain>", set at submission.
#define PR_INTERNET_MESSAGE_ID PROP_TAG(PT_TSTRING, 0x1035)

// Who is submitting a message: the claim (see Claimer.h) of the spooler that sends it, written
// with MSGFLAG_SUBMIT at submission and taken over only from a claimer that is gone.
#define PR_TLV_SUBMITTER PROP_TAG(PT_BINARY, 0x6701)

// PR_NDR_REASON_CODE values.
#define MAPI_REASON_TRANSFER_FAILED ((LONG)0)
#define MAPI_REASON_TRANSFER_IMPOSSIBLE ((LONG)1)

// PR_NDR_DIAG_CODE values.
#define MAPI_DIAG_NO_DIAGNOSTIC ((LONG)-1)
#define MAPI_DIAG_OR_NAME_UNRECOGNIZED ((LONG)0)
#define MAPI_DIAG_RECIPIENT_UNAVAILABLE ((LONG)4)
#define MAPI_DIAG_INVALID_ARGUMENTS ((LONG)11)
#define MAPI_DIAG_NO_BILATERAL_AGREEMENT ((LONG)17)
#define MAPI_DIAG_DL_EXPANSION_FAILURE ((LONG)30)

// PR_NON_RECEIPT_REASON values.
#define MAPI_NON_RECEIPT_DISCARDED ((LONG)0)
