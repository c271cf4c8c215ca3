// The messaging subsystem's provider header: the client header plus what providers, the
// subsystem's dialogs and the administration tool build on (property objects, the table engine
// and row sources, entry identifiers, notifications, the provider registry, profiles, the dialog
// hooks and the diagnostic output).
#pragma once

#include "mapi/ComObject.h"
#include "mapi/Diagnostics.h"
#include "mapi/EntryId.h"
#include "mapi/Hooks.h"
#include "mapi/Mapi.h"
#include "mapi/MemoryRowSource.h"
#include "mapi/Notify.h"
#include "mapi/Profiles.h"
#include "mapi/PropBag.h"
#include "mapi/PropObject.h"
#include "mapi/Providers.h"
#include "mapi/Restriction.h"
#include "mapi/RowSource.h"
#include "mapi/Table.h"
