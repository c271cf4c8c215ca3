// The messaging subsystem's dialogs, the only header of platform/mapiui the program includes:
// registering them with the subsystem and connecting the subsystem's pump to the message loops.
#pragma once

#include "mapiui/Registration.h"
