// The dialog template reader: the fixed headers, the variable 16-bit fields and the DWORD-aligned
// items, each read only within the bytes given.
#include "win/detail/DialogTemplate_p.h"

#include "win/ResourceFormat.h"

#include <cstring>
#include <iterator>

namespace tlv::win::detail {
namespace {

// Turns the bytes of a binary dialog template into a DialogTemplate, or nullopt as soon as a field
// is cut short or not allowed. ParseDialogTemplate takes the fields through one Reader whose
// position advances with each read, so the order of the calls is the layout of the format and must
// not change. A read that would pass the end returns false, which ends the parse. Creation data is
// not copied: items point into the caller's bytes, which must outlive the result.
class Reader {
public:
    Reader(const BYTE* base, std::size_t size)
        : base_(base)
        , size_(size)
    {
    }

    bool Word(WORD& out)
    {
        if (pos_ + 2 > size_)
            return false;
        // Low byte first: 0x34 0x12 gives 0x1234. Building it from bytes works at odd addresses
        // too.
        out = static_cast<WORD>(base_[pos_] | (base_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }
    bool Dword(DWORD& out)
    {
        WORD lo, hi;
        if (!Word(lo) || !Word(hi))
            return false;
        out = lo | (static_cast<DWORD>(hi) << 16);
        return true;
    }
    bool Short(short& out)
    {
        WORD w;
        if (!Word(w))
            return false;
        // The cast restores the sign, so 0xFFFF becomes -1.
        out = static_cast<short>(w);
        return true;
    }
    // A string of 16-bit units up to its terminator, narrowed to the low bytes.
    bool String(std::string& out)
    {
        out.clear();
        for (;;) {
            WORD w;
            if (!Word(w))
                return false;
            if (w == 0)
                return true;
            out += static_cast<char>(w & 0xFF);
        }
    }
    // A field that is 0x0000 (none), 0xFFFF and an ordinal, or a string.
    bool NameOrOrdinal(std::string& name, WORD& ordinal, bool& isOrdinal)
    {
        isOrdinal = false;
        WORD first;
        if (!Word(first))
            return false;
        // Name and ordinal keep the caller's values when the field is empty.
        if (first == 0)
            return true;
        if (first == resfmt::kOrdinalMarker) {
            isOrdinal = true;
            return Word(ordinal);
        }
        // The word just read was the string's first unit, so step back and let String read it
        // again.
        pos_ -= 2;
        return String(name);
    }
    bool Align4()
    {
        // Rounds up to a multiple of 4 counted from the template's start, not from the memory
        // address: 18 becomes 20, and 20 stays.
        pos_ = (pos_ + 3) & ~std::size_t(3);
        return pos_ <= size_;
    }
    bool Skip(std::size_t n)
    {
        if (pos_ + n > size_)
            return false;
        pos_ += n;
        return true;
    }
    const BYTE* Here() const { return base_ + pos_; }

private:
    const BYTE* base_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// The standard classes' ordinals run from kClassButton to kClassComboBox.
const char* StandardClassName(WORD ordinal)
{
    static constexpr const char* kNames[]
        = { "Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox" };
    // Keeps the table and the ordinal range the same length, since the ordinal indexes it
    // directly.
    static_assert(std::size(kNames) == resfmt::kClassComboBox - resfmt::kClassButton + 1);
    if (ordinal < resfmt::kClassButton || ordinal > resfmt::kClassComboBox)
        return nullptr;
    return kNames[ordinal - resfmt::kClassButton];
}

} // namespace

std::optional<DialogTemplate> ParseDialogTemplate(const void* data, std::size_t size)
{
    if (!data)
        return std::nullopt;
    Reader r(static_cast<const BYTE*>(data), size);
    DialogTemplate t;
    WORD count;
    if (!r.Dword(t.style) || !r.Dword(t.exStyle) || !r.Word(count) || !r.Short(t.x) || !r.Short(t.y)
        || !r.Short(t.cx) || !r.Short(t.cy))
        return std::nullopt;
    bool ordinal;
    WORD classOrdinal = 0;
    if (!r.NameOrOrdinal(t.menuName, t.menuId, ordinal))
        return std::nullopt;
    if (!r.NameOrOrdinal(t.className, classOrdinal, ordinal) || ordinal)
        return std::nullopt; // a dialog class is given by name only
    if (!r.String(t.caption))
        return std::nullopt;
    // The font fields exist only with this style bit; reading them without it would consume the
    // first item's bytes.
    if (t.style & resfmt::kDsSetFont) {
        if (!r.Word(t.pointSize) || !r.String(t.face))
            return std::nullopt;
    }
    for (WORD i = 0; i < count; ++i) {
        DialogItem item;
        // Padding is skipped before an item rather than after it, so the last item needs none.
        if (!r.Align4() || !r.Dword(item.style) || !r.Dword(item.exStyle) || !r.Short(item.x)
            || !r.Short(item.y) || !r.Short(item.cx) || !r.Short(item.cy) || !r.Word(item.id))
            return std::nullopt;
        WORD cls = 0;
        if (!r.NameOrOrdinal(item.className, cls, ordinal))
            return std::nullopt;
        if (ordinal) {
            const char* name = StandardClassName(cls);
            if (!name)
                return std::nullopt;
            item.className = name;
        }
        // Catches an empty class field, which NameOrOrdinal accepts.
        if (item.className.empty())
            return std::nullopt;
        if (!r.NameOrOrdinal(item.text, item.textOrdinal, item.hasTextOrdinal))
            return std::nullopt;
        // Taken before the size word is read, so creationData points at that word. With a size of
        // 3, Skip then passes 6 more bytes.
        const BYTE* here = r.Here();
        WORD extra;
        if (!r.Word(extra))
            return std::nullopt;
        if (extra != 0) {
            // n words of creation data follow the word n.
            if (!r.Skip(2 * std::size_t(extra)))
                return std::nullopt;
            item.creationData = reinterpret_cast<const WORD*>(here);
        }
        t.items.push_back(std::move(item));
    }
    return t;
}

} // namespace tlv::win::detail
