// Accelerator tables: a registry of live tables, copying, matching and the resource loader.
#include "win/Accelerator.h"

#include "win/Input.h"
#include "win/MessageQueue.h"
#include "win/Messages.h"
#include "win/Resource.h"
#include "win/VirtualKeys.h"
#include "win/detail/Accelerator_p.h"
#include "win/detail/MenuBar_p.h"
#include "win/ResourceFormat.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

// Hands out accelerator tables as handles and turns key messages into commands through them. A
// handle is the address of a heap-allocated table owned by Tables(), and it is looked up there
// before use, so a null or unregistered handle gives null, 0 or FALSE. Hand-built and resource
// tables both enter through NewTable; resource tables are also remembered by id in Loaded(), which
// DestroyAcceleratorTable has to keep in step. TranslateAccelerator reduces a message to a key,
// finds the first matching entry and sends its command.
struct HACCEL__ {
    std::vector<ACCEL> entries;
};

namespace {

namespace fmt = tlv::win::resfmt;

std::map<HACCEL, std::unique_ptr<HACCEL__>>& Tables()
{
    static std::map<HACCEL, std::unique_ptr<HACCEL__>> tables;
    return tables;
}

// Tables loaded from resources, by resource id, so that loading twice gives the same handle.
std::map<WORD, HACCEL>& Loaded()
{
    static std::map<WORD, HACCEL> loaded;
    return loaded;
}

HACCEL__* Live(HACCEL h)
{
    auto it = Tables().find(h);
    return it == Tables().end() ? nullptr : it->second.get();
}

HACCEL NewTable(std::vector<ACCEL> entries)
{
    auto table = std::make_unique<HACCEL__>();
    table->entries = std::move(entries);
    // The address is read before the move; afterwards table is empty and get() would give null.
    HACCEL h = table.get();
    Tables().emplace(h, std::move(table));
    return h;
}

} // namespace

namespace tlv::win {

// The pointer refers into the live table, so it must not be kept past DestroyAcceleratorTable.
const std::vector<ACCEL>* AcceleratorEntries(HACCEL hAccel)
{
    HACCEL__* t = Live(hAccel);
    return t ? &t->entries : nullptr;
}

// Entries are tried in table order, so the first of two duplicates wins.
const ACCEL* FindAccelerator(HACCEL hAccel, const AcceleratorKey& key)
{
    HACCEL__* t = Live(hAccel);
    if (!t)
        return nullptr;
    for (const ACCEL& a : t->entries) {
        const bool virt = a.fVirt & FVIRTKEY;
        if (virt != key.virtKey || a.key != key.key)
            continue;
        // Alt is compared for both kinds of entry, while Shift and Control below count just for
        // virtual keys: a character code such as 'A' already reflects Shift.
        if (((a.fVirt & FALT) != 0) != key.alt)
            continue;
        if (virt && (((a.fVirt & FSHIFT) != 0) != key.shift || ((a.fVirt & FCONTROL) != 0) != key.control))
            continue;
        return &a;
    }
    return nullptr;
}

HACCEL LoadAcceleratorsFromBytes(const BYTE* data, std::size_t size)
{
    if (!data || size == 0 || size % fmt::kAccelEntrySize != 0)
        return nullptr;
    std::vector<ACCEL> entries;
    for (std::size_t pos = 0; pos < size; pos += fmt::kAccelEntrySize) {
        // Little-endian: bytes 0x34 0x12 give 0x1234.
        auto word
            = [&](std::size_t at) { return static_cast<WORD>(data[pos + at] | (data[pos + at + 1] << 8)); };
        WORD flags = word(0);
        entries.push_back(ACCEL { static_cast<BYTE>(flags & 0x7F), word(2), word(4) });
        // The entry marked last must also end the data; bytes after it make the whole resource
        // malformed.
        if (flags & fmt::kAccelLast)
            return pos + fmt::kAccelEntrySize == size ? NewTable(std::move(entries)) : nullptr;
    }
    return nullptr; // no entry marked last
}

} // namespace tlv::win

HACCEL CreateAcceleratorTable(LPACCEL paccel, int cAccel)
{
    if (!paccel || cAccel <= 0)
        return nullptr;
    return NewTable(std::vector<ACCEL>(paccel, paccel + cAccel));
}

int CopyAcceleratorTable(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries)
{
    HACCEL__* t = Live(hAccelSrc);
    if (!t)
        return 0;
    if (!lpAccelDst)
        return static_cast<int>(t->entries.size());
    int n = std::min(cAccelEntries, static_cast<int>(t->entries.size()));
    // A negative count copies nothing and is reported as 0.
    std::copy_n(t->entries.begin(), std::max(n, 0), lpAccelDst);
    return std::max(n, 0);
}

BOOL DestroyAcceleratorTable(HACCEL hAccel)
{
    auto it = Tables().find(hAccel);
    if (it == Tables().end())
        return FALSE;
    Tables().erase(it);
    // A loaded table's id must be forgotten too, or the next LoadAccelerators would hand out the
    // dead handle. The loop stops after the erase, which invalidates l.
    for (auto l = Loaded().begin(); l != Loaded().end(); ++l)
        if (l->second == hAccel) {
            Loaded().erase(l);
            break;
        }
    return TRUE;
}

HACCEL LoadAccelerators(HINSTANCE hInstance, LPCSTR lpTableName)
{
    HRSRC res = FindResource(hInstance, lpTableName, RT_ACCELERATOR);
    if (!res)
        return nullptr;
    // FindResource accepted the name, so it is an integer name.
    WORD id = static_cast<WORD>(IS_INTRESOURCE(lpTableName) ? reinterpret_cast<ULONG_PTR>(lpTableName)
                                                            : std::strtoul(lpTableName + 1, nullptr, 10));
    if (auto it = Loaded().find(id); it != Loaded().end())
        return it->second;
    HACCEL h = tlv::win::LoadAcceleratorsFromBytes(
        static_cast<const BYTE*>(LockResource(LoadResource(hInstance, res))), SizeofResource(hInstance, res));
    // A failed load is not remembered, so a later call tries again.
    if (h)
        Loaded()[id] = h;
    return h;
}

int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, const MSG* lpMsg)
{
    if (!hWnd || !lpMsg || !tlv::win::AcceleratorEntries(hAccTable))
        return FALSE;
    tlv::win::AcceleratorKey key;
    const UINT m = lpMsg->message;
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN)
        key.virtKey = true;
    else if (m == WM_CHAR || m == WM_SYSCHAR)
        key.virtKey = false;
    else
        return FALSE;
    // Larger values are refused because the cast below would cut 0x10041 down to 0x41 and match
    // the wrong key.
    if (lpMsg->wParam > 0xFFFF)
        return FALSE;
    key.key = static_cast<WORD>(lpMsg->wParam);
    key.shift = GetKeyState(VK_SHIFT) < 0;
    key.control = GetKeyState(VK_CONTROL) < 0;
    // Alt is the context code of the system key messages (bit 29): F10 alone is a system key too.
    key.alt = (m == WM_SYSKEYDOWN || m == WM_SYSCHAR) && (lpMsg->lParam & (LPARAM(1) << 29));
    // The result points into the table. Its command is copied out before messages are sent, since
    // a handler may destroy the table.
    const ACCEL* a = tlv::win::FindAccelerator(hAccTable, key);
    if (!a)
        return FALSE;
    // A command whose menu item is disabled does nothing, but the key is still taken.
    const WORD cmd = a->cmd;
    if (tlv::win::detail::MenuAllowsAccelerator(hWnd, cmd))
        SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(cmd, 1), 0);
    return TRUE;
}
