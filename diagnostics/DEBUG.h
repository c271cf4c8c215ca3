// Debug output and the names of status codes, property types and property tags: the plain functions
// behind every failure trace of the program and behind the property inspector.
#pragma once

#include "mapi/Mapi.h"
#include "win/Win32.h"

// A row of the property-tag name table: the name and the tag (identifier high, type low 16 bits).
struct PT {
    const char* psz;
    ULONG ulPropTag;
};

// A row of the status-code name table.
struct SC {
    const char* psz;
    SCODE sc;
};

// The property tags by name, then the property types themselves (the type code as the value, so a
// tag whose identifier is 0 finds its type's name). Searched from the first row: of two rows with
// one value the earlier wins (PT_STRING8 before PT_TSTRING).
extern const PT rgpt[342];
// The status codes by name. The generic codes carry their original 0x8000xxxx values.
extern const SC rgsc[67];

// Writes psz to the debug output line by line; a line feed ending a non-empty line without a
// carriage return before it goes out as a carriage return and line feed. Null or empty writes
// nothing; the text is not changed.
void DebugOutputFn(const char* psz);

// Formats with wsprintf rules (at most 511 characters, longer text is cut) and writes the result
// with DebugOutputFn. A format starting with "~" is written without it and with a line feed added.
// Unconditional: no trace switch controls it. Always returns 0.
int DebugTraceFn(const char* pszFormat, ...);

// The name of status code sc, else its eight upper-case hexadecimal digits (no "0x").
// The returned text of an unknown code lives in a static buffer until the next such call.
const char* SzDecodeScodeFn(SCODE sc);

// The name of a single-valued property type, else "0x%04lX" of the value (multi-valued types
// included). The text of an unknown type lives in a static buffer until the next such call.
const char* SzDecodeUlPropTypeFn(ULONG ulPropType);

// The name of the first rgpt row with the whole tag, else "PROP_TAG(<type>, 0x<identifier>)" with
// the type decoded as SzDecodeUlPropTypeFn does. The text of an unknown tag lives in a static
// buffer until the next such call.
const char* SzDecodeUlPropTagFn(ULONG ulPropTag);
