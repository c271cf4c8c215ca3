// CTransparentBitmap: an image strip drawn once on two background colours (top half on the first,
// bottom half on the second), so that list and tree renderers copy rows without masking.
#pragma once

#include "afx/Afx.h"

class CTransparentBitmap : public CBitmap {
public:
    CTransparentBitmap() = default;

    // The bitmap resource that Prepare loads.
    void SetResourceID(int nIDResource) { m_nIDResource = nIDResource; }
    // Makes this bitmap, compatible with pDC, twice as high as the resource: the image on pbr1's
    // colour above and on pbr2's colour below, where the image's transparent colour (its top-left
    // pixel) was. FALSE when the resource does not load or the bitmap cannot be made.
    BOOL Prepare(CDC* pDC, CBrush* pbr1, CBrush* pbr2);

    int m_nIDResource = 0;
};
