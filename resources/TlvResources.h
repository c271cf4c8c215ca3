// Registers the program's compiled resources (resources/telvane.rc) with the windowing layer, so that
// FindResource, LoadString, LoadMenu and the other resource functions find them. Call it once at start,
// before the first resource is loaded; calling it again does nothing.
#pragma once

void TlvRegisterResources();
