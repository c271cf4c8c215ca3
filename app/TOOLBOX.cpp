// CToolBox: the main frame's toolbar, a plain CToolBar.
#include "app/TOOLBOX.h"

IMPLEMENT_DYNAMIC(CToolBox, CToolBar)
