// The messaging subsystem's umbrella header, the only one the layers above include: data shapes,
// status codes, flags, memory, the MAPI interfaces, the session and the provider-side API (property
// objects, the table engine, entry identifiers, notifications, the provider registry, profiles and
// the dialog hooks) and the name-matching rule of address books.
#pragma once

#include "mapi/AddrBook.h"
#include "mapi/ComObject.h"
#include "mapi/Diagnostics.h"
#include "mapi/EntryId.h"
#include "mapi/Hooks.h"
#include "mapi/MapiCodes.h"
#include "mapi/MapiFlags.h"
#include "mapi/MapiGuids.h"
#include "mapi/MapiProp.h"
#include "mapi/MapiStatus.h"
#include "mapi/MapiTable.h"
#include "mapi/MapiTypes.h"
#include "mapi/Memory.h"
#include "mapi/MemoryRowSource.h"
#include "mapi/MsgStore.h"
#include "mapi/Notify.h"
#include "mapi/Profiles.h"
#include "mapi/PropBag.h"
#include "mapi/PropObject.h"
#include "mapi/PropTags.h"
#include "mapi/Providers.h"
#include "mapi/Restriction.h"
#include "mapi/RowSource.h"
#include "mapi/Session.h"
#include "mapi/Table.h"
#include "mapi/abook/NameFit.h"
#include "mapi/postoffice/ReceiptDialog.h"
#include "mapi/postoffice/ReportTracking.h"
