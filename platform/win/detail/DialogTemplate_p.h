// Reading of binary dialog templates (DLGTEMPLATE and its DLGITEMTEMPLATE records) into a plain
// description, bounded by the bytes available. Private.
#pragma once

#include "win/Types.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tlv::win::detail {

struct DialogItem {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    std::string className; // the standard class name for an ordinal
    std::string text;
    WORD textOrdinal = 0; // a title given as 0xFFFF, ordinal (an icon or bitmap id)
    bool hasTextOrdinal = false;
    const WORD* creationData = nullptr; // the size word, when the size is not 0
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD menuId = 0;
    std::string menuName;
    std::string className; // empty: the standard dialog class
    std::string caption;
    WORD pointSize = 0; // with DS_SETFONT
    std::string face;
    std::vector<DialogItem> items;
};

// Reads the template at data (size bytes; the reader never looks beyond). Strings are 16-bit units
// narrowed to their low byte (each unit holds one byte of UTF-8). nullopt for a truncated or
// malformed template.
std::optional<DialogTemplate> ParseDialogTemplate(const void* data, std::size_t size);

} // namespace tlv::win::detail
