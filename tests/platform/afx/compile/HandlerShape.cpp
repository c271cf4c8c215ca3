// Compiled, not run, by the afx tests: a message map whose handlers have the shapes their ON_
// macros require compiles; with TLV_WRONG_SHAPE defined one handler takes int instead of UINT and
// the map must not compile.
#include "afx/Afx.h"

class CShapeWnd : public CWnd {
public:
#ifdef TLV_WRONG_SHAPE
    afx_msg void OnSize(int nType, int cx, int cy);
#else
    afx_msg void OnSize(UINT nType, int cx, int cy);
#endif
    afx_msg void OnOpen();
    afx_msg void OnUpdateOpen(CCmdUI* pCmdUI);
    afx_msg LRESULT OnPrivate(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CShapeWnd, CWnd)
ON_WM_SIZE()
ON_COMMAND(100, OnOpen)
ON_UPDATE_COMMAND_UI(100, OnUpdateOpen)
ON_MESSAGE(WM_USER, OnPrivate)
END_MESSAGE_MAP()
