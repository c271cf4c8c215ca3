// The application object of the toolkit and the instance handle of the program.
#pragma once

#include "win/Types.h"

// NULL: the program's own instance handle; other module names are not loaded (NULL).
HMODULE GetModuleHandle(LPCSTR lpModuleName);

namespace tlv::win {

// Creates the toolkit application for the program's main when none exists yet, and uses the
// existing one otherwise. argc and argv must outlive the application (those of main do).
void EnsureApplication(int& argc, char** argv);
// Destroys the toolkit application that EnsureApplication made, while the layer's own state still
// exists; the program's main calls it last. An application the host made is left alone.
void ShutdownApplication();
// The instance handle passed to WinMain-style code and stored in windows and classes.
HINSTANCE AppInstance();

} // namespace tlv::win
