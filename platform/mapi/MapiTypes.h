// The data shapes of the messaging subsystem: identifiers, property values and their arrays, rows
// and address lists, sort orders, restrictions, notifications, errors and the addressing-dialog
// parameters. Every variable-length shape ends in a one-element array sized by its count, and the
// Cb* and Sized* helpers give the byte counts and static forms.
#pragma once

#include "mapi/PropTags.h"
#include "ole/Ole.h"

#include <cstddef>

using FLAGS = ULONG;

// The variable-length shapes are read through their one-element declarations while callers build
// them with the Sized* forms, so the compiler must not assume the two types never alias.
#define TLV_MAY_ALIAS __attribute__((__may_alias__))
using LPCIID = const IID*;
using BOOKMARK = ULONG;

struct IMAPIProp;
struct IMAPIContainer;
struct IMAPIFolder;
struct IMsgStore;
struct IMessage;
struct IAttach;
struct IMAPITable;
struct IMAPIAdviseSink;
struct IMAPIProgress;
struct IMAPISession;
struct IAddrBook;
struct IABContainer;
struct IMailUser;
struct IDistList;
struct IMAPIStatus;

using LPMAPIPROP = IMAPIProp*;
using LPMAPICONTAINER = IMAPIContainer*;
using LPMAPIFOLDER = IMAPIFolder*;
using LPMDB = IMsgStore*;
using LPMESSAGE = IMessage*;
using LPATTACH = IAttach*;
using LPMAPITABLE = IMAPITable*;
using LPMAPIADVISESINK = IMAPIAdviseSink*;
using LPMAPIPROGRESS = IMAPIProgress*;
using LPMAPISESSION = IMAPISession*;
using LPADRBOOK = IAddrBook*;
using LPABCONT = IABContainer*;
using LPMAILUSER = IMailUser*;
using LPDISTLIST = IDistList*;
using LPMAPISTATUS = IMAPIStatus*;

// The 16-byte identifier of a provider (and of anything else that needs a binary unique id).
struct MAPIUID {
    BYTE ab[16];
};
using LPMAPIUID = MAPIUID*;
inline bool operator==(const MAPIUID& a, const MAPIUID& b)
{
    for (int i = 0; i < 16; ++i)
        if (a.ab[i] != b.ab[i])
            return false;
    return true;
}

// An entry identifier: 4 flag bytes, then bytes whose layout the issuing provider decides (for this
// subsystem: the provider's MAPIUID, then the provider's own bytes).
struct TLV_MAY_ALIAS ENTRYID {
    BYTE abFlags[4];
    BYTE ab[1];
};
using LPENTRYID = ENTRYID*;
#define CbNewENTRYID(cb) (offsetof(ENTRYID, ab) + (cb))
#define CbENTRYID(cb) (offsetof(ENTRYID, ab) + (cb))
#define SizedENTRYID(cb, name)                                                                               \
    struct _ENTRYID_##name {                                                                                 \
        BYTE abFlags[4];                                                                                     \
        BYTE ab[cb];                                                                                         \
    } name

// A flat entry identifier: byte count, then the identifier's bytes.
struct TLV_MAY_ALIAS FLATENTRY {
    ULONG cb;
    BYTE abEntry[1];
};
using LPFLATENTRY = FLATENTRY*;
#define CbNewFLATENTRY(cb) (offsetof(FLATENTRY, abEntry) + (cb))
#define CbFLATENTRY(lpentry) (offsetof(FLATENTRY, abEntry) + (lpentry)->cb)

// Flat entries packed one after the other with no padding: cbEntries bytes in abEntries.
struct TLV_MAY_ALIAS FLATENTRYLIST {
    ULONG cEntries;
    ULONG cbEntries;
    BYTE abEntries[1];
};
using LPFLATENTRYLIST = FLATENTRYLIST*;
#define CbNewFLATENTRYLIST(cb) (offsetof(FLATENTRYLIST, abEntries) + (cb))
#define CbFLATENTRYLIST(lplist) (offsetof(FLATENTRYLIST, abEntries) + (lplist)->cbEntries)

struct TLV_MAY_ALIAS MTSID {
    ULONG cb;
    BYTE ab[1];
};
using LPMTSID = MTSID*;

// Property value payloads.
struct SBinary {
    ULONG cb;
    LPBYTE lpb;
};
using LPSBinary = SBinary*;

union CURRENCY {
    struct {
        ULONG Lo;
        LONG Hi;
    };
    LONGLONG int64;
};

struct SShortArray {
    ULONG cValues;
    short* lpi;
};
struct SLongArray {
    ULONG cValues;
    LONG* lpl;
};
struct SRealArray {
    ULONG cValues;
    float* lpflt;
};
struct SDoubleArray {
    ULONG cValues;
    double* lpdbl;
};
struct SCurrencyArray {
    ULONG cValues;
    CURRENCY* lpcur;
};
struct SAppTimeArray {
    ULONG cValues;
    double* lpat;
};
struct SDateTimeArray {
    ULONG cValues;
    FILETIME* lpft;
};
struct SBinaryArray {
    ULONG cValues;
    SBinary* lpbin;
};
using LPSBinaryArray = SBinaryArray*;
struct SLPSTRArray {
    ULONG cValues;
    LPSTR* lppszA;
};
struct SWStringArray {
    ULONG cValues;
    LPWSTR* lppszW;
};
struct SGuidArray {
    ULONG cValues;
    GUID* lpguid;
};
struct SLargeIntegerArray {
    ULONG cValues;
    LARGE_INTEGER* lpli;
};

// A list of entry identifiers (the same shape as a binary array).
using ENTRYLIST = SBinaryArray;
using LPENTRYLIST = ENTRYLIST*;

union _PV {
    short int i; // PT_I2
    LONG l; // PT_LONG
    ULONG ul; // PT_LONG, unsigned view
    float flt; // PT_R4
    double dbl; // PT_DOUBLE
    unsigned short int b; // PT_BOOLEAN: non-zero is true
    CURRENCY cur; // PT_CURRENCY
    double at; // PT_APPTIME
    FILETIME ft; // PT_SYSTIME
    LPSTR lpszA; // PT_STRING8 (UTF-8)
    SBinary bin; // PT_BINARY
    LPWSTR lpszW; // PT_UNICODE (UTF-16)
    LPGUID lpguid; // PT_CLSID
    LARGE_INTEGER li; // PT_I8
    SShortArray MVi; // PT_MV_I2
    SLongArray MVl; // PT_MV_LONG
    SRealArray MVflt; // PT_MV_R4
    SDoubleArray MVdbl; // PT_MV_DOUBLE
    SCurrencyArray MVcur; // PT_MV_CURRENCY
    SAppTimeArray MVat; // PT_MV_APPTIME
    SDateTimeArray MVft; // PT_MV_SYSTIME
    SBinaryArray MVbin; // PT_MV_BINARY
    SLPSTRArray MVszA; // PT_MV_STRING8
    SWStringArray MVszW; // PT_MV_UNICODE
    SGuidArray MVguid; // PT_MV_CLSID
    SLargeIntegerArray MVli; // PT_MV_I8
    SCODE err; // PT_ERROR
    LONG x; // PT_NULL, PT_OBJECT: no data
};

struct SPropValue {
    ULONG ulPropTag;
    ULONG dwAlignPad;
    union _PV Value;
};
using LPSPropValue = SPropValue*;

// Property tag arrays.
struct TLV_MAY_ALIAS SPropTagArray {
    ULONG cValues;
    ULONG aulPropTag[1];
};
using LPSPropTagArray = SPropTagArray*;
#define CbNewSPropTagArray(c) (offsetof(SPropTagArray, aulPropTag) + (c) * sizeof(ULONG))
#define CbSPropTagArray(lpa) (offsetof(SPropTagArray, aulPropTag) + (lpa)->cValues * sizeof(ULONG))
#define SizedSPropTagArray(c, name)                                                                          \
    struct _SPropTagArray_##name {                                                                           \
        ULONG cValues;                                                                                       \
        ULONG aulPropTag[c];                                                                                 \
    } name
// A static tag array passed where an LPSPropTagArray is expected.
#define LPSPROPTAGARRAY_OF(sized) (reinterpret_cast<LPSPropTagArray>(&(sized)))

// Problems reported by SetProps, DeleteProps and copies: one per property that failed.
struct SPropProblem {
    ULONG ulIndex;
    ULONG ulPropTag;
    SCODE scode;
};
using LPSPropProblem = SPropProblem*;
struct TLV_MAY_ALIAS SPropProblemArray {
    ULONG cProblem;
    SPropProblem aProblem[1];
};
using LPSPropProblemArray = SPropProblemArray*;
#define CbNewSPropProblemArray(c) (offsetof(SPropProblemArray, aProblem) + (c) * sizeof(SPropProblem))
#define SizedSPropProblemArray(c, name)                                                                      \
    struct _SPropProblemArray_##name {                                                                       \
        ULONG cProblem;                                                                                      \
        SPropProblem aProblem[c];                                                                            \
    } name

// Rows and address lists share one layout, so a row set can be freed as an address list and back.
struct SRow {
    ULONG ulAdrEntryPad;
    ULONG cValues;
    LPSPropValue lpProps; // a MAPIAllocateBuffer block of its own
};
using LPSRow = SRow*;
struct TLV_MAY_ALIAS SRowSet {
    ULONG cRows;
    SRow aRow[1];
};
using LPSRowSet = SRowSet*;
#define CbNewSRowSet(c) (offsetof(SRowSet, aRow) + (c) * sizeof(SRow))
#define CbSRowSet(lprs) (offsetof(SRowSet, aRow) + (lprs)->cRows * sizeof(SRow))
#define SizedSRowSet(c, name)                                                                                \
    struct _SRowSet_##name {                                                                                 \
        ULONG cRows;                                                                                         \
        SRow aRow[c];                                                                                        \
    } name

struct ADRENTRY {
    ULONG ulReserved1;
    ULONG cValues;
    LPSPropValue rgPropVals; // a MAPIAllocateBuffer block of its own
};
using LPADRENTRY = ADRENTRY*;
struct TLV_MAY_ALIAS ADRLIST {
    ULONG cEntries;
    ADRENTRY aEntries[1];
};
using LPADRLIST = ADRLIST*;
#define CbNewADRLIST(c) (offsetof(ADRLIST, aEntries) + (c) * sizeof(ADRENTRY))
#define CbADRLIST(lpal) (offsetof(ADRLIST, aEntries) + (lpal)->cEntries * sizeof(ADRENTRY))
#define SizedADRLIST(c, name)                                                                                \
    struct _ADRLIST_##name {                                                                                 \
        ULONG cEntries;                                                                                      \
        ADRENTRY aEntries[c];                                                                                \
    } name

// Resolution state of each entry of an address list (IABContainer::ResolveNames).
struct TLV_MAY_ALIAS FlagList {
    ULONG cFlags;
    ULONG ulFlag[1];
};
using LPFlagList = FlagList*;
#define CbNewFlagList(c) (offsetof(FlagList, ulFlag) + (c) * sizeof(ULONG))

// Sort orders: cSorts keys, the first cCategories of them categories (not supported by the engine).
struct SSortOrder {
    ULONG ulPropTag;
    ULONG ulOrder; // TABLE_SORT_ASCEND, TABLE_SORT_DESCEND
};
using LPSSortOrder = SSortOrder*;
struct TLV_MAY_ALIAS SSortOrderSet {
    ULONG cSorts;
    ULONG cCategories;
    ULONG cExpanded;
    SSortOrder aSort[1];
};
using LPSSortOrderSet = SSortOrderSet*;
#define CbNewSSortOrderSet(c) (offsetof(SSortOrderSet, aSort) + (c) * sizeof(SSortOrder))
#define CbSSortOrderSet(lpset) (offsetof(SSortOrderSet, aSort) + (lpset)->cSorts * sizeof(SSortOrder))
#define SizedSSortOrderSet(c, name)                                                                          \
    struct _SSortOrderSet_##name {                                                                           \
        ULONG cSorts;                                                                                        \
        ULONG cCategories;                                                                                   \
        ULONG cExpanded;                                                                                     \
        SSortOrder aSort[c];                                                                                 \
    } name
#define LPSSORTORDERSET_OF(sized) (reinterpret_cast<LPSSortOrderSet>(&(sized)))

// Restrictions.
struct SRestriction;
using LPSRestriction = SRestriction*;

struct SAndRestriction {
    ULONG cRes;
    LPSRestriction lpRes;
};
struct SOrRestriction {
    ULONG cRes;
    LPSRestriction lpRes;
};
struct SNotRestriction {
    ULONG ulReserved;
    LPSRestriction lpRes;
};
struct SContentRestriction {
    ULONG ulFuzzyLevel; // FL_* match kind | FL_* modifiers
    ULONG ulPropTag;
    LPSPropValue lpProp;
};
struct SPropertyRestriction {
    ULONG relop; // RELOP_*
    ULONG ulPropTag;
    LPSPropValue lpProp;
};
struct SComparePropsRestriction {
    ULONG relop;
    ULONG ulPropTag1;
    ULONG ulPropTag2;
};
struct SBitMaskRestriction {
    ULONG relBMR; // BMR_EQZ, BMR_NEZ
    ULONG ulPropTag;
    ULONG ulMask;
};
struct SSizeRestriction {
    ULONG relop;
    ULONG ulPropTag;
    ULONG cb;
};
struct SExistRestriction {
    ULONG ulReserved1;
    ULONG ulPropTag;
    ULONG ulReserved2;
};
struct SSubRestriction {
    ULONG ulSubObject; // PR_MESSAGE_RECIPIENTS or PR_MESSAGE_ATTACHMENTS
    LPSRestriction lpRes;
};
struct SCommentRestriction {
    ULONG cValues;
    LPSRestriction lpRes;
    LPSPropValue lpProp;
};

struct SRestriction {
    ULONG rt; // RES_*
    union {
        SComparePropsRestriction resCompareProps;
        SAndRestriction resAnd;
        SOrRestriction resOr;
        SNotRestriction resNot;
        SContentRestriction resContent;
        SPropertyRestriction resProperty;
        SBitMaskRestriction resBitMask;
        SSizeRestriction resSize;
        SExistRestriction resExist;
        SSubRestriction resSub;
        SCommentRestriction resComment;
    } res;
};

#define RES_AND ((ULONG)0x00000000)
#define RES_OR ((ULONG)0x00000001)
#define RES_NOT ((ULONG)0x00000002)
#define RES_CONTENT ((ULONG)0x00000003)
#define RES_PROPERTY ((ULONG)0x00000004)
#define RES_COMPAREPROPS ((ULONG)0x00000005)
#define RES_BITMASK ((ULONG)0x00000006)
#define RES_SIZE ((ULONG)0x00000007)
#define RES_EXIST ((ULONG)0x00000008)
#define RES_SUBRESTRICTION ((ULONG)0x00000009)
#define RES_COMMENT ((ULONG)0x0000000A)

#define RELOP_LT ((ULONG)0)
#define RELOP_LE ((ULONG)1)
#define RELOP_GT ((ULONG)2)
#define RELOP_GE ((ULONG)3)
#define RELOP_EQ ((ULONG)4)
#define RELOP_NE ((ULONG)5)
#define RELOP_RE ((ULONG)6)

#define BMR_EQZ ((ULONG)0)
#define BMR_NEZ ((ULONG)1)

// Content restriction match kinds (low 16 bits) and modifiers (high 16 bits).
#define FL_FULLSTRING ((ULONG)0x00000000)
#define FL_SUBSTRING ((ULONG)0x00000001)
#define FL_PREFIX ((ULONG)0x00000002)
#define FL_IGNORECASE ((ULONG)0x00010000)
#define FL_IGNORENONSPACE ((ULONG)0x00020000)
#define FL_LOOSE ((ULONG)0x00040000)

// Extended error information (GetLastError).
struct MAPIERROR {
    ULONG ulVersion; // MAPI_ERROR_VERSION
    LPSTR lpszError;
    LPSTR lpszComponent;
    ULONG ulLowLevelError;
    ULONG ulContext;
};
using LPMAPIERROR = MAPIERROR*;
#define MAPI_ERROR_VERSION ((ULONG)0)

// Notifications.
struct ERROR_NOTIFICATION {
    ULONG cbEntryID;
    LPENTRYID lpEntryID;
    SCODE scode;
    ULONG ulFlags;
    LPMAPIERROR lpMAPIError;
};

struct NEWMAIL_NOTIFICATION {
    ULONG cbEntryID;
    LPENTRYID lpEntryID; // the new message
    ULONG cbParentID;
    LPENTRYID lpParentID; // the folder it arrived in
    ULONG ulFlags;
    LPSTR lpszMessageClass;
    ULONG ulMessageFlags;
};

struct OBJECT_NOTIFICATION {
    ULONG cbEntryID;
    LPENTRYID lpEntryID;
    ULONG ulObjType;
    ULONG cbParentID;
    LPENTRYID lpParentID;
    ULONG cbOldID;
    LPENTRYID lpOldID;
    ULONG cbOldParentID;
    LPENTRYID lpOldParentID;
    LPSPropTagArray lpPropTagArray;
};

// propIndex is the PR_INSTANCE_KEY of the row concerned, propPrior that of the row before it
// (PR_NULL when it is the first row); row holds the row's values in the table's columns.
struct TABLE_NOTIFICATION {
    ULONG ulTableEvent;
    HRESULT hResult;
    SPropValue propIndex;
    SPropValue propPrior;
    SRow row;
    ULONG ulPad;
};

struct EXTENDED_NOTIFICATION {
    ULONG ulEvent;
    ULONG cb;
    LPBYTE pbEventParameters;
};

struct STATUS_OBJECT_NOTIFICATION {
    ULONG cbEntryID;
    LPENTRYID lpEntryID;
    ULONG cValues;
    LPSPropValue lpPropVals;
};

struct NOTIFICATION {
    ULONG ulEventType; // one fnev* value
    ULONG ulAlignPad;
    union {
        ERROR_NOTIFICATION err;
        NEWMAIL_NOTIFICATION newmail;
        OBJECT_NOTIFICATION obj;
        TABLE_NOTIFICATION tab;
        EXTENDED_NOTIFICATION ext;
        STATUS_OBJECT_NOTIFICATION statobj;
    } info;
};
using LPNOTIFICATION = NOTIFICATION*;

// Named properties.
struct MAPINAMEID {
    LPGUID lpguid;
    ULONG ulKind; // MNID_ID or MNID_STRING
    union {
        LONG lID;
        LPWSTR lpwstrName;
    } Kind;
};
using LPMAPINAMEID = MAPINAMEID*;
#define MNID_ID 0
#define MNID_STRING 1

// Callbacks of the address-book dialogs.
using LPFNDISMISS = void (*)(ULONG_PTR ulUIParam, LPVOID lpvContext);
using LPFNBUTTON = SCODE (*)(
    ULONG_PTR ulUIParam, LPVOID lpvContext, ULONG cbEntryID, LPENTRYID lpSelection, ULONG ulFlags);
using LPFNABSDI = BOOL (*)(ULONG_PTR ulUIParam, LPVOID lpvMsg);

// Parameters of IAddrBook::Address.
struct ADRPARM {
    ULONG cbABContEntryID;
    LPENTRYID lpABContEntryID;
    ULONG ulFlags; // DIALOG_MODAL, DIALOG_SDI, DIALOG_OPTIONS, ADDRESS_ONE, AB_SELECTONLY, AB_RESOLVE
    LPVOID lpReserved;
    ULONG ulHelpContext;
    LPCSTR lpszHelpFileName;
    LPFNABSDI lpfnABSDI;
    LPFNDISMISS lpfnDismiss;
    LPVOID lpvDismissContext;
    LPCSTR lpszCaption;
    LPCSTR lpszNewEntryTitle;
    LPCSTR lpszDestWellsTitle;
    ULONG cDestFields; // number of destination wells (To, Cc, Bcc ...)
    ULONG nDestFieldFocus;
    LPSTR* lppszDestTitles; // null: the address book names the wells
    ULONG* lpulDestComps; // null: MAPI_TO, MAPI_CC, MAPI_BCC in order
    LPSRestriction lpContRestriction;
    LPSRestriction lpHierRestriction;
};
using LPADRPARM = ADRPARM*;

// Initialisation block of MAPIInitialize (optional).
struct MAPIINIT_0 {
    ULONG ulVersion;
    ULONG ulFlags;
};
using LPMAPIINIT_0 = MAPIINIT_0*;
#define MAPI_INIT_VERSION 0
