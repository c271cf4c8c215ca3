// The messaging subsystem's dialogs, the only header of platform/mapiui the program includes:
// registering them with the subsystem, connecting the subsystem's pump to the message loops, and
// the account options.
#pragma once

#include "mapiui/Accounts.h"
#include "mapiui/Registration.h"
