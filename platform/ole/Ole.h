// The OLE layer's umbrella header: basic types, result codes, identifiers, IUnknown and IStream.
#pragma once

#include "ole/Guid.h"
#include "ole/OleTypes.h"
#include "ole/Status.h"
#include "ole/Stream.h"
#include "ole/Unknown.h"
