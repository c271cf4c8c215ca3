// COleDocument: the container document's run-time class and message map.
#include "afx/OleDocument.h"

IMPLEMENT_DYNAMIC(COleDocument, CDocument)

BEGIN_MESSAGE_MAP(COleDocument, CDocument)
END_MESSAGE_MAP()
