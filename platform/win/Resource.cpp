// The registered resource tables and the lookups over them.
#include "win/Resource.h"

#include "win/Application.h"
#include "win/ResourceTable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Resolves integer resource names against registered entry arrays and hands out the address of the
// matching entry as the handle. RegisterResourceTable stores only pointers, so the arrays must
// outlive their use. FindResource yields the entry that LoadResource passes through, and
// LockResource, SizeofResource and LoadString read its data and size.
struct Table {
    const tlv::win::ResourceEntry* entries;
    std::size_t count;
};

std::vector<Table>& Tables()
{
    static std::vector<Table> tables;
    return tables;
}

HMODULE Instance()
{
    return tlv::win::AppInstance();
}

// An integer resource name: MAKEINTRESOURCE(n) or the string "#n". false when lpName names none.
bool IntegerName(LPCSTR lpName, WORD& id)
{
    // NULL is refused first, since it would otherwise pass as integer 0.
    if (lpName == nullptr)
        return false;
    // Tested before the name is dereferenced, because an integer name is not a readable address.
    if (IS_INTRESOURCE(lpName)) {
        id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(lpName));
        return true;
    }
    if (lpName[0] != '#' || lpName[1] == '\0')
        return false;
    char* end = nullptr;
    unsigned long v = std::strtoul(lpName + 1, &end, 10);
    // "#123" gives 123; "#12a" fails on the leftover letter and "#70000" on the 16-bit range.
    if (*end != '\0' || v > 0xFFFF)
        return false;
    id = static_cast<WORD>(v);
    return true;
}

const tlv::win::ResourceEntry* Entry(HRSRC h)
{
    return reinterpret_cast<const tlv::win::ResourceEntry*>(h);
}

} // namespace

namespace tlv::win {

// An array already registered is skipped, judged by its address alone, even if count differs.
void RegisterResourceTable(const ResourceEntry* entries, std::size_t count)
{
    auto& tables = Tables();
    if (std::any_of(tables.begin(), tables.end(), [&](const Table& t) { return t.entries == entries; }))
        return;
    tables.push_back(Table { entries, count });
}

void ClearResourceTables()
{
    Tables().clear();
}

} // namespace tlv::win

HRSRC FindResource(HMODULE hModule, LPCSTR lpName, LPCSTR lpType)
{
    WORD id = 0, type = 0;
    if ((hModule != nullptr && hModule != Instance()) || !IntegerName(lpName, id)
        || !IntegerName(lpType, type))
        return nullptr;
    // Tables are searched in registration order, so the earliest entry wins when type and id
    // repeat.
    for (const Table& t : Tables())
        for (std::size_t i = 0; i < t.count; ++i)
            if (t.entries[i].type == type && t.entries[i].id == id)
                return reinterpret_cast<HRSRC>(const_cast<tlv::win::ResourceEntry*>(&t.entries[i]));
    return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC hResInfo)
{
    return hResInfo;
}

LPVOID LockResource(HGLOBAL hResData)
{
    static const BYTE kEmpty[4] = {};
    if (hResData == nullptr)
        return nullptr;
    const auto* e = static_cast<const tlv::win::ResourceEntry*>(hResData);
    // An entry without data still gives a valid pointer, leaving NULL to mean a null handle.
    return const_cast<BYTE*>(e->data ? e->data : kEmpty);
}

BOOL FreeResource(HGLOBAL)
{
    return FALSE;
}

DWORD SizeofResource(HMODULE, HRSRC hResInfo)
{
    return hResInfo ? Entry(hResInfo)->size : 0;
}

int LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax)
{
    if (lpBuffer == nullptr || cchBufferMax <= 0)
        return 0;
    // Emptied up front so that the failures below leave an empty string.
    lpBuffer[0] = '\0';
    // An integer name holds 16 bits, so a larger id would be cut to another string's.
    if (uID > 0xFFFF)
        return 0;
    HRSRC res = FindResource(hInstance, MAKEINTRESOURCE(uID), RT_STRING);
    if (res == nullptr)
        return 0;
    const tlv::win::ResourceEntry* e = Entry(res);
    // For "cafés" (6 bytes) and a 5-byte buffer, n starts at 4, inside the two-byte "é"; it backs
    // off to 3 and "caf" is copied.
    std::size_t n = std::min<std::size_t>(e->size, static_cast<std::size_t>(cchBufferMax) - 1);
    // Do not end the copy inside a multi-byte character: back off over continuation bytes.
    if (n < e->size)
        while (n > 0 && (e->data[n] & 0xC0) == 0x80)
            --n;
    if (n > 0)
        std::memcpy(lpBuffer, e->data, n);
    lpBuffer[n] = '\0';
    return static_cast<int>(n);
}
