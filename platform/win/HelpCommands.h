// The commands of a help request (WinHelp's nCmd), which the class library's help handlers pass
// to the application's help.
#pragma once

#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_CONTENTS 0x0003
#define HELP_HELPONHELP 0x0004
#define HELP_FINDER 0x000B
