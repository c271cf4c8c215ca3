// The windowing layer's umbrella header: the Win32 subset on Qt that the layers above call.
#pragma once

#include "win/Types.h"

#include "win/Bitmap.h"
#include "win/Blit.h"
#include "win/Brush.h"
#include "win/Clip.h"
#include "win/DcAttributes.h"
#include "win/DeviceContext.h"
#include "win/DrawText.h"
#include "win/Fill.h"
#include "win/Font.h"
#include "win/GdiObjects.h"
#include "win/Lines.h"
#include "win/Mapping.h"
#include "win/Pen.h"
#include "win/Pixel.h"
#include "win/Shapes.h"
#include "win/SysColor.h"
#include "win/Text.h"
