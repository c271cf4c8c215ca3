// The messaging subsystem's client header, the only one the program includes: data shapes, status
// codes, flags, memory, the MAPI interfaces, the session, the table engine and the name-matching
// rule of address books. Providers and the subsystem's own dialogs include mapi/Provider.h, which
// adds the provider side.
#pragma once

#include "mapi/AddrBook.h"
#include "mapi/MapiCodes.h"
#include "mapi/MapiFlags.h"
#include "mapi/MapiGuids.h"
#include "mapi/MapiProp.h"
#include "mapi/MapiStatus.h"
#include "mapi/MapiTable.h"
#include "mapi/MapiTypes.h"
#include "mapi/Memory.h"
#include "mapi/MsgStore.h"
#include "mapi/PropTags.h"
#include "mapi/Session.h"
#include "mapi/Table.h"
#include "mapi/abook/NameFit.h"
#include "mapi/postoffice/ReportTracking.h"
