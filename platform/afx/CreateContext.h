// CCreateContext: what a document template hands to a new frame so that the frame's client (a
// view, or a splitter and its panes) is created on the right document.
#pragma once

#include "afx/RuntimeClass.h"

class CDocument;
class CDocTemplate;
class CFrameWnd;
class CView;

struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr; // the view class to create (dynamic creation)
    CDocument* m_pCurrentDoc = nullptr; // the document the new views join
    CDocTemplate* m_pNewDocTemplate = nullptr; // the template making the frame
    CView* m_pLastView = nullptr; // a view of the document to copy settings from, if any
    CFrameWnd* m_pCurrentFrame = nullptr; // the frame of that view, if any
};
