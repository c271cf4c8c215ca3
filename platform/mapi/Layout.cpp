// Compile-time checks of the data shapes' layouts that other code relies on.
#include "mapi/Provider.h"

// Stops the build when a structure size, a field offset or a constant differs from the value
// expected here; nothing in it runs.
static_assert(sizeof(MAPIUID) == 16, "a MAPIUID is 16 bytes");
static_assert(offsetof(ENTRYID, ab) == 4, "4 flag bytes start an entry identifier");
static_assert(offsetof(FLATENTRY, abEntry) == 4, "a flat entry is a 32-bit count and the bytes");
static_assert(offsetof(FLATENTRYLIST, abEntries) == 8, "a flat entry list has two 32-bit counts");
// Equal sizes keep array steps the same, and equal offsets keep the property pointer in place.
static_assert(sizeof(SRow) == sizeof(ADRENTRY) && offsetof(SRow, lpProps) == offsetof(ADRENTRY, rgPropVals),
    "rows and address entries share one layout");
static_assert(
    offsetof(SRowSet, aRow) == offsetof(ADRLIST, aEntries), "row sets and address lists share one layout");
static_assert(PR_ENTRYID == 0x0FFF0102 && PR_DISPLAY_NAME == 0x3001001E && PR_SUBJECT == 0x0037001E);
// One property id, 0x3701, in the high half, with two types in the low half: object and binary.
static_assert(PR_ATTACH_DATA_OBJ == 0x3701000D && PR_ATTACH_DATA_BIN == 0x37010102);
static_assert((ULONG)MAPI_E_USER_CANCEL == 0x80040113 && (ULONG)MAPI_W_ERRORS_RETURNED == 0x00040380);
static_assert((ULONG)MAPI_E_AMBIGUOUS_RECIP == 0x80040700 && (ULONG)MAPI_E_NOT_FOUND == 0x8004010F);
