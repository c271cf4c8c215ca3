// The binary forms of the resources that the resource compiler writes and the windowing layer reads.
// Plain C++ with no dependency, shared by tools/rc and platform/win so that both agree on every byte.
#pragma once

#include <cstdint>

namespace tlv::win::resfmt {

// Resource types, the numbers of the RT_* names.
enum : std::uint16_t {
    kTypeCursor = 1,
    kTypeBitmap = 2,
    kTypeMenu = 4,
    kTypeDialog = 5,
    kTypeString = 6,
    kTypeAccelerator = 9,
};

// Strings: one resource of type kTypeString per string id, holding the UTF-8 text without terminator.

// Dialogs: DLGTEMPLATE followed by DLGITEMTEMPLATE records, all numbers little-endian.
//   header (18 bytes): style DWORD, extended style DWORD, item count WORD (byte offset 8),
//                      x, y, cx, cy as signed 16-bit words, in dialog units;
//   menu: 0x0000 (none) or 0xFFFF followed by the menu's resource id;
//   class: 0x0000 (the standard dialog class) or a string;
//   caption: a string (0x0000 when empty);
//   when the style has DS_SETFONT: point size WORD, face name string.
//   Each item starts on a 4-byte boundary counted from the template start:
//     style DWORD, extended style DWORD, x, y, cx, cy (signed 16-bit), id WORD (18 bytes);
//     class: 0xFFFF then an ordinal kClassButton..kClassComboBox, or a class-name string;
//     text: a string;
//     creation data: a WORD n, followed by 2 * n bytes (the compiler always writes n = 0).
// A string is a run of 16-bit units ended by 0x0000; each unit holds one byte of the UTF-8 text, so a
// reader that narrows every unit to its low byte gets the UTF-8 text back.
enum : std::uint16_t {
    kClassButton = 0x0080,
    kClassEdit = 0x0081,
    kClassStatic = 0x0082,
    kClassListBox = 0x0083,
    kClassScrollBar = 0x0084,
    kClassComboBox = 0x0085,
    kOrdinalMarker = 0xFFFF,
};
constexpr std::uint32_t kDialogHeaderSize = 18;
constexpr std::uint32_t kDialogItemHeaderSize = 18;
constexpr std::uint32_t kDsSetFont = 0x40;

// Menus: WORD version (0), WORD header size (0), then the items of the top level. Each item is
//   WORD flags (the MF_* bits below), then, unless kMenuPopup is set, WORD command id,
//   then its text as UTF-8 bytes ended by one zero byte.
// A popup's items follow it directly; the last item of each level carries kMenuEnd. A separator is an
// item with flags kMenuSeparator, id 0 and an empty text. An empty popup holds one separator with
// kMenuEnd | kMenuSeparator, which the loader drops.
enum : std::uint16_t {
    kMenuGrayed = 0x0001,
    kMenuDisabled = 0x0002,
    kMenuChecked = 0x0008,
    kMenuPopup = 0x0010,
    kMenuBarBreak = 0x0020,
    kMenuBreak = 0x0040,
    kMenuEnd = 0x0080,
    kMenuSeparator = 0x0800,
    kMenuHelp = 0x4000,
};

// Accelerator tables: 8-byte entries WORD flags, WORD key, WORD command, WORD 0. The key is a virtual-key
// code when kAccelVirtKey is set, a character code otherwise. The last entry carries kAccelLast.
enum : std::uint16_t {
    kAccelVirtKey = 0x01,
    kAccelNoInvert = 0x02,
    kAccelShift = 0x04,
    kAccelControl = 0x08,
    kAccelAlt = 0x10,
    kAccelLast = 0x80,
};
constexpr std::uint32_t kAccelEntrySize = 8;

// Bitmaps: a 12-byte header DWORD width, DWORD height, WORD bits per pixel (32 or 1), WORD 0, then the
// rows from top to bottom. 32 bits: one DWORD 0x00RRGGBB per pixel. 1 bit: each row padded to whole
// bytes, most significant bit first, a set bit is white. A PNG stored with one bit per pixel becomes a
// 1-bit bitmap; every other PNG a 32-bit one (alpha dropped).
constexpr std::uint32_t kBitmapHeaderSize = 12;

// Cursors: a 16-byte header DWORD width, DWORD height, DWORD hot spot x, DWORD hot spot y, then one
// DWORD 0xAARRGGBB per pixel, rows from top to bottom.
constexpr std::uint32_t kCursorHeaderSize = 16;

} // namespace tlv::win::resfmt
