// The tables of the guide's topics for commands and windows. Commands the guide does not describe
// (Close, Exit, Undo, the object commands, About) have no row: help for them shows the command's
// prompt instead.
#include "app/HELPTOPIC.h"

#include "resource.h"

namespace {

// Every page and section named here must exist in docs/guide (the tests check each row).
const SHelpTopic ahtCommands[] = {
    { ID_FILE_NEW, "messages.html#new" },
    { ID_FILE_NEWRECIPIENT, "address-book.html#entries" },
    { ID_FILE_OPEN, "store-browser.html#list" },
    { ID_FILE_SAVE, "messages.html#sending" },
    { ID_FILE_DELETE, "store-browser.html#list" },
    { ID_FILE_NEWFOLDER, "store-browser.html#tree" },
    { ID_FILE_RENAME, "store-browser.html#tree" },
    { ID_FILE_PRINT, "printing.html" },
    { ID_FILE_PRINT_PREVIEW, "printing.html" },
    { ID_FILE_PRINT_SETUP, "printing.html" },
    { ID_EDIT_CUT, "messages.html#new" },
    { ID_EDIT_COPY, "messages.html#new" },
    { ID_EDIT_PASTE, "messages.html#new" },
    { ID_EDIT_INSERTFILE, "messages.html#attachments" },
    { ID_VIEW_ADDRESSBOOK, "address-book.html" },
    { ID_VIEW_MESSAGESTORE, "store-browser.html" },
    { ID_VIEW_COLUMNS, "store-browser.html#columns" },
    { ID_VIEW_TOOLBAR, "index.html#main-window" },
    { ID_VIEW_STATUS_BAR, "index.html#main-window" },
    { ID_MESSAGE_REPLY, "messages.html#reading" },
    { ID_MESSAGE_REPLYALL, "messages.html#reading" },
    { ID_MESSAGE_FORWARD, "messages.html#reading" },
    { ID_MESSAGE_SAVEATTACH, "messages.html#attachments" },
    { ID_MESSAGE_ADDRESS, "messages.html#addressing" },
    { ID_MESSAGE_CHECKNAMES, "messages.html#addressing" },
    { ID_MESSAGE_OPTIONS, "messages.html#options" },
    { ID_MESSAGE_SEND, "messages.html#sending" },
    { ID_OPTIONS_FONT, "index.html#main-window" },
    { ID_OPTIONS_ACCOUNTS, "index.html#main-window" },
    { ID_WINDOW_CASCADE, "index.html#main-window" },
    { ID_WINDOW_TILE_HORZ, "index.html#main-window" },
    { ID_WINDOW_ARRANGE, "index.html#main-window" },
    { ID_HELP_INDEX, "using-help.html" },
    { ID_HELP_USING, "using-help.html" },
    { ID_HELP, "using-help.html" },
    { ID_CONTEXT_HELP, "using-help.html" },
    { ID_DEBUG_TRACEOPTIONS, "diagnostics.html#trace" },
    { ID_DEBUG_OBJECTPROPERTIES, "diagnostics.html#properties" },
    { ID_DEBUG_HEAPCHECKING, "diagnostics.html#heap" },
};

// The frames, by the resource they are loaded from.
const SHelpTopic ahtWindows[] = {
    { IDR_MAINFRAME, "index.html" },
    { IDR_STORETYPE, "store-browser.html" },
    { IDR_MESSAGETYPE, "messages.html" },
    { IDR_ABOOKTYPE, "address-book.html" },
};

// A linear search in which the first row with the id wins. The result points at a string literal
// of the table, so it stays valid for the whole run and must not be freed. The id keeps its full
// width in the comparison, so a large value is not cut down to match a row.
LPCSTR Find(std::span<const SHelpTopic> table, DWORD_PTR nID)
{
    for (const SHelpTopic& topic : table)
        if (topic.nID == nID)
            return topic.pszPage;
    return nullptr;
}

} // namespace

// The span refers to the static table itself, so it can be kept for the whole run and shows the
// rows in the order written above.
std::span<const SHelpTopic> CommandHelpTopics()
{
    return ahtCommands;
}

std::span<const SHelpTopic> WindowHelpTopics()
{
    return ahtWindows;
}

// The range a context falls in selects the table, and the distance from the range's base is the id
// to look up. HID_BASE_COMMAND + ID_FILE_NEW, for example, gives ID_FILE_NEW and so
// "messages.html#new".
LPCSTR HelpTopicFor(DWORD_PTR dwContext)
{
    // Each range holds 0x10000 ids, the last at base + 0xFFFF. The lower bound is tested before
    // the subtraction, which is unsigned and would wrap for a smaller context.
    if (dwContext >= HID_BASE_COMMAND && dwContext < HID_BASE_COMMAND + 0x10000)
        return Find(ahtCommands, dwContext - HID_BASE_COMMAND);
    // HID_BASE_RESOURCE + IDR_ABOOKTYPE, for example, leads to "address-book.html".
    if (dwContext >= HID_BASE_RESOURCE && dwContext < HID_BASE_RESOURCE + 0x10000)
        return Find(ahtWindows, dwContext - HID_BASE_RESOURCE);
    // A context outside both ranges gets the same null as an id without a row, so a caller cannot
    // tell the two apart.
    return nullptr;
}
