// Row-set freeing and blank trimming.
#include "mapisupport/UTILS.h"

#include <cstring>

// One helper frees a row set from the inside out, the other closes up a string within its own
// buffer.
void FreeRowSet(LPSRowSet prs)
{
    ASSERT(prs);
    if (!prs)
        return;
    for (ULONG iRow = 0; iRow < prs->cRows; ++iRow)
        MAPIFreeBuffer(prs->aRow[iRow].lpProps);
    MAPIFreeBuffer(prs);
}

void TrimString(CString& str)
{
    int cch = str.GetLength();
    LPSTR psz = str.GetBuffer(cch);

    int cchLeading = 0;
    while (cchLeading < cch && psz[cchLeading] == ' ')
        ++cchLeading;
    if (cchLeading > 0) {
        // The extra byte moves the terminator too: "  ab" has cch 4 and cchLeading 2, so 3 bytes
        // move and cch becomes 2.
        std::memmove(psz, psz + cchLeading, static_cast<std::size_t>(cch - cchLeading) + 1);
        cch -= cchLeading;
    }

    for (int ich = cch - 1; ich >= 0 && psz[ich] == ' '; --ich)
        psz[ich] = '\0';

    str.ReleaseBuffer();
}
