// The program's string table through LoadString: every string the program loads, with its exact text.
#include "TlvResources.h"
#include "win/Win32.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct Expected {
    UINT id;
    const char* text;
};

// Written out by hand from the program's description, escapes as in C.
const Expected kStrings[] = {
    // Document strings.
    { 2, "Telvane" },
    { 3, "\nStore\nSTORE Document" },
    { 4, "\nMessage\nMessage Document\n\n\nMessage.Document\nMessage Document" },
    { 5, "\nAddressBook\nAddress Document" },
    // Version.
    { 35824, "2.0.024 (Alpha)" },
    { 35840, "Telvane Version %1" },
    // Error messages.
    { 49152,
        "There is a problem establishing a session with the messaging subsystem. Telvane cannot continue." },
    { 49153,
        "An error occured while opening the default message store. Check that a message store is installed "
        "in "
        "your messaging profile." },
    { 49154, "The message could not be saved." },
    { 49155, "The message could not be submitted." },
    { 49156, "The Address Book could not be opened. Telvane will exit." },
    { 49157, "A new folder could not be created." },
    { 49158, "An unexpected error has occured. The operation could not be completed." },
    { 49159, "The object cannot be renamed." },
    { 49160, "An object must be selected before this operation can be carried out." },
    { 49161, "A new message could not be created." },
    { 49162, "Cannot open file %s" },
    { 49164, "The file cannot be attached." },
    { 49165, "The attachment could not be saved." },
    { 49166, "The selected object could not be accessed." },
    { 49168, "%1\n\nError: %2" },
    { 49169, "The message(s) could not be printed." },
    { 49170, "A new address book entry could not be created." },
    // Column names and headings of the two list panes, pane headings and texts.
    { 50176, "Cannot access table information" },
    { 50177, "Folder" },
    { 50178, "From" },
    { 50179, "Subject" },
    { 50180, "Date" },
    { 50181, "Icon" },
    { 50182, "Priority" },
    { 50183, "Sender Name" },
    { 50184, "TO Recipients" },
    { 50185, "CC Recipients" },
    { 50186, "Sensitivity" },
    { 50187, "CC" },
    { 50188, "TO" },
    { 50204, "Size" },
    { 50212, "Address Book" },
    { 50213, "Entry Type" },
    { 50214, "Name" },
    { 50215, "Address Type" },
    { 50216, "Email Address" },
    { 50217, "Comments" },
    { 50218, "Type" },
    // Messages, pages and file dialogs.
    { 50194, "New Message" },
    { 50195, "Choose Names" },
    { 50197, "Content" },
    { 50199, "Delivery" },
    { 50201, "Heading" },
    { 50202, "Reports" },
    { 50205, "RE" },
    { 50206, "FW" },
    { 50207, "All Files (*.*) | *.* ||" },
    { 50208, "Insert File" },
    { 50209, "Save Attachments" },
    { 50210, "untitled" },
    { 50211, "%1\nThis file already exists.\n\nReplace existing file?" },
    // Standard folders.
    { 50219, "IPM_SUBTREE" },
    { 50220, "Deleted Mail" },
    { 50221, "Sent Mail" },
    { 50222, "Inbox" },
    { 50223, "Outbox" },
    // Heading labels.
    { 50224, "From:" },
    { 50225, "To:" },
    { 50226, "Cc:" },
    { 50227, "Subject:" },
    { 50228, "Date:" },
    // Conversions.
    { 57280, "(None)" },
    { 57281, "IA5 to G3 Fax" },
    { 57282, "IA5 to G4 Fax" },
    { 57283, "IA5 to Teletex" },
    { 57284, "IA5 to Videotex" },
    { 57285, "Teletex to G3 Fax" },
    { 57286, "Teletex to G4 Fax" },
    { 57287, "Teletex to IA5" },
    { 57288, "Teletex to Videotex" },
    { 57289, "Videotex to IA5" },
    { 57290, "Videotex to Teletex" },
    // Status bar and prompts; a toolbar command's string ends in its tooltip after a line feed.
    { 32768, "Open Browser on Message Store\nMessage Store" },
    { 57345, "For Help, press F1" },
    { 59137, "CAP" },
    { 59138, "NUM" },
    { 59139, "SCRL" },
    // The class library's prompt.
    { 61699, "Save Changes to %1?" },
};

// Every command of the menu and the toolbar, whose prompt the status bar shows.
const UINT kCommands[] = { 57600, 32793, 57601, 57602, 57603, 57604, 32787, 32780, 32779, 57607, 57608, 57606,
    57665, 57643, 57635, 57634, 57637, 32784, 57856, 57857, 32771, 32768, 32770, 59392, 59393, 32781, 32782,
    32783, 32786, 32773, 32774, 32778, 32772, 32769, 32794, 57650, 57651, 57649, 57666, 57667, 57664, 32789,
    32777, 32792 };

class StringTable : public testing::Test {
protected:
    void SetUp() override { TlvRegisterResources(); }
};

TEST_F(StringTable, EveryStringHasItsExactText)
{
    HINSTANCE self = GetModuleHandle(nullptr);
    for (const Expected& e : kStrings) {
        char buf[512];
        int n = LoadString(self, e.id, buf, sizeof buf);
        EXPECT_EQ(std::string(buf), e.text) << "string " << e.id;
        EXPECT_EQ(n, int(std::string(e.text).size())) << "string " << e.id;
    }
}

TEST_F(StringTable, EveryCommandHasAPrompt)
{
    for (UINT id : kCommands) {
        char buf[256];
        EXPECT_GT(LoadString(nullptr, id, buf, sizeof buf), 0) << "command " << id;
    }
}

TEST_F(StringTable, IdsTheProgramDoesNotUseAreMissing)
{
    // Gaps in the numbering stay gaps: a lookup there must fail, not give a neighbour.
    for (UINT id : { 49163u, 49167u, 50189u, 50196u, 50198u, 50200u, 50203u, 57291u }) {
        char buf[16] = "x";
        EXPECT_EQ(LoadString(nullptr, id, buf, sizeof buf), 0) << id;
        EXPECT_STREQ(buf, "") << id;
    }
}

} // namespace
