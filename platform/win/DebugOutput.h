// The debug output: OutputDebugString and where its text goes (standard error, a bounded log file
// in the user's state folder, or a sink a test installs).
#pragma once

#include "ole/OleTypes.h"

#include <functional>
#include <string_view>

// Writes the text unchanged (no line feed added) to the current sink. Never fails visibly: a
// log file that cannot be written drops the text.
void OutputDebugString(LPCSTR text);
#define OutputDebugStringA OutputDebugString

namespace tlv::win {

// Standard error instead of the log file; also chosen by the environment TELVANE_DEBUG=1.
void SetDebugToStderr(bool on);

// The log file: $XDG_STATE_HOME/telvane/debug.log (default ~/.local/state/telvane/debug.log).
// Past 1 MiB it moves to debug.log.1 (replacing the older one) and a new file starts.
inline constexpr std::size_t kDebugLogLimit = 1024 * 1024;

// Receives each OutputDebugString text exactly as given, before standard error and the file.
using DebugSink = std::function<void(std::string_view)>;
// Installs a sink in place of standard error and the file; an empty one restores them. Gives
// back the sink it replaced (empty when none was installed).
DebugSink SetDebugSink(DebugSink sink);

} // namespace tlv::win
