// Text as RTF: how the message's rendering for printing writes plain UTF-8 text (names, the
// subject, the body) into its RTF document. CMessageDoc's rendering members live in MSGRTF.cpp.
#pragma once

#include "afx/Afx.h"

// psz (UTF-8) as RTF text: backslashes and braces escaped; each line break (CR LF, CR or LF) as
// "\par " and each tab as "\tab "; every character beyond ASCII as "\uN?" (N the signed 16-bit
// code unit, characters beyond U+FFFF as a surrogate pair, '?' the fallback for readers without
// Unicode); a byte that is not part of valid UTF-8 as "\'hh"; other control characters dropped.
CString RtfFromText(LPCSTR psz);
