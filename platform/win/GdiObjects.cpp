// The handle registry of GDI objects and the functions that select, delete and describe any of them.
#include "win/GdiObjects.h"

#include "ole/EnumTable.h"
#include "win/Bitmap.h"
#include "win/Clip.h"
#include "win/SysColor.h"
#include "win/detail/DeviceContext_p.h"
#include "win/detail/GdiObject_p.h"
#include "win/detail/StockObjects_p.h"

#include <cstring>
#include <unordered_map>

namespace tlv::win::detail {

namespace {

// Owns the objects passed to RegisterObject, keyed by handle: erasing an entry destroys the
// object, so pointers from LookupObject are borrowed and end with the entry. The local static is
// built on first use, so objects can be registered before this file's own statics would have been
// set up.
std::unordered_map<HGDIOBJ, std::unique_ptr<GdiObject>>& Registry()
{
    static std::unordered_map<HGDIOBJ, std::unique_ptr<GdiObject>> objects;
    return objects;
}

// The null test comes before the size test, so a size query may pass c as 0. A buffer shorter than
// T gets nothing, not a cut-off description.
template<typename T> int CopyOut(const T& value, int c, LPVOID pv)
{
    if (!pv)
        return int(sizeof(T));
    if (c < int(sizeof(T)))
        return 0;
    std::memcpy(pv, &value, sizeof(T));
    return int(sizeof(T));
}

// Replaces one counted slot of the DC's state and returns the object it held.
HGDIOBJ Swap(ObjectRef& slot, GdiObject* object)
{
    GdiObject* old = slot.Get();
    // Keep the old object alive until its handle is returned: the caller usually deletes it next.
    ObjectRef keep(old);
    // The slot gives up its count on the old object here, but keep still holds one until the
    // return value is computed. A pending deletion can therefore run only after the handle has
    // been read.
    slot = ObjectRef(object);
    return old ? old->Handle() : nullptr;
}

// Keeps the rule that a bitmap other than a stock one is selected into one DC at a time, with
// selectedInto naming that DC. Selecting it again into the same DC is allowed.
HGDIOBJ SelectBitmap(DeviceContext& dc, BitmapObject* bitmap)
{
    if (!dc.IsMemory())
        return nullptr;
    if (!bitmap->stock && bitmap->selectedInto && bitmap->selectedInto != &dc)
        return nullptr;
    auto* old = dc.state.bitmap.As<BitmapObject>();
    // The old bitmap is unmarked before Swap, because Swap may drop its last use and destroy it.
    if (old && old != bitmap && old->selectedInto == &dc)
        old->selectedInto = nullptr;
    if (!bitmap->stock)
        bitmap->selectedInto = &dc;
    return Swap(dc.state.bitmap, bitmap);
}

} // namespace

HGDIOBJ RegisterObject(std::unique_ptr<GdiObject> object)
{
    // The handle is read before the move, which leaves object null.
    HGDIOBJ h = object->Handle();
    Registry().emplace(h, std::move(object));
    return h;
}

GdiObject* LookupObject(HGDIOBJ h)
{
    if (!h)
        return nullptr;
    auto it = Registry().find(h);
    return it == Registry().end() ? nullptr : it->second.get();
}

// Also takes the Windows form of a brush handle, a system colour index plus one: value 6 means
// colour index 5. The added one keeps index 0 apart from a null handle.
BrushObject* LookupBrush(HBRUSH h)
{
    const auto value = reinterpret_cast<ULONG_PTR>(h);
    if (value >= 1 && value <= COLOR_INFOBK + 1)
        return LookupAs<BrushObject>(GetSysColorBrush(int(value) - 1));
    return LookupAs<BrushObject>(h);
}

void RetainObject(GdiObject* object)
{
    if (object)
        ++object->uses;
}

// An object whose uses fall to zero stays registered unless DeleteObject has marked it. After the
// erase the caller's pointer is dangling.
void ReleaseObject(GdiObject* object)
{
    if (!object)
        return;
    if (--object->uses == 0 && object->deletePending && !object->stock)
        Registry().erase(object->Handle());
}

} // namespace tlv::win::detail

using namespace tlv::win::detail;

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    DeviceContext* dc = LookupDC(hdc);
    GdiObject* object = LookupObject(h);
    // An object waiting for deletion cannot be selected again, so its count can only run down.
    if (!dc || !object || object->deletePending)
        return nullptr;
    switch (object->Kind()) {
    case GdiKind::Font:
        return Swap(dc->state.font, object);
    case GdiKind::Brush:
        return Swap(dc->state.brush, object);
    case GdiKind::Pen:
        return Swap(dc->state.pen, object);
    case GdiKind::Bitmap:
        return SelectBitmap(*dc, static_cast<BitmapObject*>(object));
    case GdiKind::Region:
        // The result is a region type in a pointer's clothing, not a handle: SIMPLEREGION comes
        // back as 2, and ERROR as null.
        return reinterpret_cast<HGDIOBJ>(LONG_PTR(SelectClipRgn(hdc, static_cast<HRGN>(h))));
    }
    return nullptr;
}

BOOL DeleteObject(HGDIOBJ ho)
{
    GdiObject* object = LookupObject(ho);
    if (!object)
        return FALSE;
    if (object->stock)
        return TRUE;
    // A selected object is only marked, and ReleaseObject erases it at the last release. Until
    // then its handle still resolves, and deleting it again also gives TRUE.
    if (object->uses > 0) {
        object->deletePending = true;
        return TRUE;
    }
    Registry().erase(ho);
    return TRUE;
}

HGDIOBJ GetStockObject(int i)
{
    // The default bitmap's index is turned away before StockObject sees it, so callers cannot
    // fetch that object here.
    return i == kDefaultBitmap ? nullptr : StockObject(i);
}

int GetObject(HGDIOBJ h, int c, LPVOID pv)
{
    GdiObject* object = LookupObject(h);
    if (!object)
        return 0;
    switch (object->Kind()) {
    case GdiKind::Bitmap: {
        const QImage& image = static_cast<BitmapObject*>(object)->image;
        BITMAP bm {};
        bm.bmType = 0;
        bm.bmWidth = image.width();
        bm.bmHeight = image.height();
        bm.bmPlanes = 1;
        // Depth is reported as 1 or 32, whatever else the image uses. The row size follows from
        // it: 17 pixels at 1 bit give (17 + 15) / 16 = 2 words, so 4 bytes.
        bm.bmBitsPixel = WORD(image.depth() == 1 ? 1 : 32);
        // Device-dependent bitmaps describe rows padded to 16 bits and no pixel pointer.
        bm.bmWidthBytes = ((bm.bmWidth * bm.bmBitsPixel + 15) / 16) * 2;
        bm.bmBits = nullptr;
        return CopyOut(bm, c, pv);
    }
    case GdiKind::Brush: {
        auto* brush = static_cast<BrushObject*>(object);
        LOGBRUSH lb {};
        lb.lbStyle = brush->style;
        // A system colour brush reports the colour in force now; a negative index means the brush
        // has its own colour.
        lb.lbColor = brush->sysColorIndex >= 0 ? GetSysColor(brush->sysColorIndex) : brush->color;
        if (brush->style == BS_HATCHED)
            lb.lbHatch = ULONG_PTR(brush->hatch);
        else if (brush->style == BS_PATTERN)
            lb.lbHatch = reinterpret_cast<ULONG_PTR>(brush->patternHandle);
        return CopyOut(lb, c, pv);
    }
    case GdiKind::Pen:
        return CopyOut(static_cast<PenObject*>(object)->pen, c, pv);
    case GdiKind::Font:
        return CopyOut(static_cast<FontObject*>(object)->font, c, pv);
    case GdiKind::Region:
        return 0;
    }
    return 0;
}

DWORD GetObjectType(HGDIOBJ h)
{
    // DCs are looked up separately from the object registry, so they are tried first.
    if (DeviceContext* dc = LookupDC(reinterpret_cast<HDC>(h)))
        return dc->IsMemory() ? OBJ_MEMDC : OBJ_DC;
    GdiObject* object = LookupObject(h);
    if (!object)
        return 0;
    // The table is indexed by kind: its order must match GdiKind, with Region last.
    static constexpr DWORD kTypes[] = { OBJ_BITMAP, OBJ_BRUSH, OBJ_PEN, OBJ_FONT, OBJ_REGION };
    return tlv::EnumTableEntry<GdiKind::Region>(kTypes, object->Kind(), 0);
}

// Takes no count on the object. Types without a slot here, regions among them, give null.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return nullptr;
    GdiObject* object = nullptr;
    switch (type) {
    case OBJ_PEN:
        object = dc->state.pen.Get();
        break;
    case OBJ_BRUSH:
        object = dc->state.brush.Get();
        break;
    case OBJ_FONT:
        object = dc->state.font.Get();
        break;
    case OBJ_BITMAP:
        object = dc->state.bitmap.Get();
        break;
    default:
        break;
    }
    return object ? object->Handle() : nullptr;
}
