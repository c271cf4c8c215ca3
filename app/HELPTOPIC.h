// The guide's topics for the program's help contexts: which page (and section) of the user guide
// tells about each command and each kind of window.
#pragma once

#include "afx/Afx.h"

#include <span>

struct SHelpTopic {
    UINT nID; // a command id, or the resource id of a frame
    LPCSTR pszPage; // the page of the guide, with "#section" when the topic is one part of it
};

// The page for a help context: HID_BASE_COMMAND + a command id, or HID_BASE_RESOURCE + the
// resource id a frame was loaded from; null when the guide has no topic for it.
LPCSTR HelpTopicFor(DWORD_PTR dwContext);

// The tables behind it.
std::span<const SHelpTopic> CommandHelpTopics();
std::span<const SHelpTopic> WindowHelpTopics();

// The guide's contents page and its page about help.
constexpr LPCSTR kszHelpContents = "index.html";
constexpr LPCSTR kszHelpUsing = "using-help.html";
