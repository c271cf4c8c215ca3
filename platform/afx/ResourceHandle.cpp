// The resource module handle shared by the class library's loaders.
#include "afx/ResourceHandle.h"

namespace {
HINSTANCE g_hInstResource = nullptr;
}

HINSTANCE AfxGetResourceHandle()
{
    return g_hInstResource;
}

void AfxSetResourceHandle(HINSTANCE hInstResource)
{
    g_hInstResource = hInstResource;
}
