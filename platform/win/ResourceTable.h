// The table of compiled resources that the resource compiler's generated source hands to the windowing
// layer. The layer knows no program's resources: a program registers its table once at start.
#pragma once

#include "ole/OleTypes.h"

#include <cstddef>

namespace tlv::win {

// One resource: its type (an RT_* number), its integer id and its bytes (the forms of
// win/ResourceFormat.h). The bytes live for the whole run.
struct ResourceEntry {
    WORD type;
    WORD id;
    const BYTE* data;
    DWORD size;
};

// Adds a table to the resources FindResource searches; tables are searched in registration order, so
// an id already registered keeps its first entry. Registering the same table again does nothing.
void RegisterResourceTable(const ResourceEntry* entries, std::size_t count);

// Forgets every registered table (for tests).
void ClearResourceTables();

} // namespace tlv::win
