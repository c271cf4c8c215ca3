// POSITION, the opaque place of an element in a class-library list or map; null means none.
#pragma once

struct TLV_POSITION__ { };
using POSITION = TLV_POSITION__*;
