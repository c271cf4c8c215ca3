// The windowing layer's umbrella header: the Win32 subset on Qt that the layers above call.
#pragma once

#include "win/DebugOutput.h"
#include "win/Format.h"
#include "win/LastError.h"
#include "win/Profile.h"
#include "win/Sound.h"
#include "win/Strings.h"
#include "win/TempFile.h"
#include "win/Time.h"
#include "win/Types.h"

#include "win/Accelerator.h"
#include "win/Menu.h"
#include "win/Resource.h"
