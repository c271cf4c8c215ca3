// Splitting document strings and command prompts into their '\n'-separated fields.
#include "afx/ExtractSubString.h"

#include <cstring>

// Skips iSubString separators, then copies up to the next one or the end. Empty fields count: in
// "a\n\nb", field 1 gives "" and TRUE, field 3 gives FALSE.
BOOL AfxExtractSubString(CString& rString, LPCSTR lpszFullString, int iSubString, char chSep)
{
    rString.Empty();
    if (!lpszFullString)
        return FALSE;
    const char* p = lpszFullString;
    while (iSubString-- > 0) {
        p = std::strchr(p, chSep);
        if (!p)
            return FALSE;
        ++p;
    }
    const char* end = std::strchr(p, chSep);
    size_t n = end ? size_t(end - p) : std::strlen(p);
    rString = CString(p, int(n));
    return TRUE;
}
