// Global memory handles over byte vectors. A handle names a block object of the registry, so a
// stale or foreign handle is refused instead of touching memory.
#include "win/GlobalMemory.h"

#include "win/LastError.h"
#include "win/detail/FindOwned_p.h"

#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

struct Block {
    std::vector<BYTE> bytes;
    SIZE_T size = 0;
    int locks = 0;
};

std::unordered_map<HGLOBAL, std::unique_ptr<Block>>& Blocks()
{
    static std::unordered_map<HGLOBAL, std::unique_ptr<Block>> blocks;
    return blocks;
}

Block* Find(HGLOBAL h)
{
    return tlv::win::detail::FindOwned(Blocks(), h);
}

} // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes)
{
    auto block = std::make_unique<Block>();
    try {
        // One byte at least, so every block has an address to lock.
        block->bytes.assign(dwBytes ? dwBytes : 1, 0);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    } catch (const std::length_error&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    (void)uFlags; // the bytes are always zeroed
    block->size = dwBytes;
    HGLOBAL h = block.get();
    Blocks().emplace(h, std::move(block));
    return h;
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT)
{
    Block* b = Find(hMem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    try {
        b->bytes.resize(dwBytes ? dwBytes : 1, 0);
    } catch (const std::exception&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    b->size = dwBytes;
    return hMem;
}

LPVOID GlobalLock(HGLOBAL hMem)
{
    Block* b = Find(hMem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ++b->locks;
    return b->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL hMem)
{
    Block* b = Find(hMem);
    if (!b || b->locks == 0)
        return FALSE;
    --b->locks;
    return b->locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    if (!Find(hMem)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return hMem;
    }
    Blocks().erase(hMem);
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL hMem)
{
    Block* b = Find(hMem);
    return b ? b->size : 0;
}
