// The class library's umbrella header: the only header the program includes for the MFC-shaped
// classes and functions.
#pragma once

#include "win/Win32.h"

// Objects, diagnostics, strings, collections and exceptions.
#include "afx/Arrays.h"
#include "afx/Diagnostics.h"
#include "afx/DumpContext.h"
#include "afx/Exceptions.h"
#include "afx/Lists.h"
#include "afx/Maps.h"
#include "afx/Object.h"
#include "afx/Position.h"
#include "afx/ResourceHandle.h"
#include "afx/RuntimeClass.h"
#include "afx/String.h"

// Windows, message maps, commands, GDI wrappers and the application.
#include "afx/BitmapButton.h"
#include "afx/Button.h"
#include "afx/CmdTarget.h"
#include "afx/CmdUI.h"
#include "afx/ComboBox.h"
#include "afx/DC.h"
#include "afx/DataExchange.h"
#include "afx/Dialog.h"
#include "afx/Edit.h"
#include "afx/GdiObject.h"
#include "afx/GdiTypes.h"
#include "afx/ListBox.h"
#include "afx/Menu.h"
#include "afx/MessageBox.h"
#include "afx/MsgMap.h"
#include "afx/ScrollBar.h"
#include "afx/Static.h"
#include "afx/WinApp.h"
#include "afx/Wnd.h"
#include "afx/WndMessages.h"
