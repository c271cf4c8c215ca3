// The layer's stock objects, made on first use and never deleted.
#pragma once

#include "win/GdiObjects.h"

namespace tlv::win::detail {

// The 1x1 monochrome bitmap a fresh memory DC has selected.
constexpr int kDefaultBitmap = 32;

// The stock object of a GetStockObject index or kDefaultBitmap; NULL for an unknown one.
HGDIOBJ StockObject(int index);

} // namespace tlv::win::detail
