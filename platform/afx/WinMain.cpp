// AfxWinMain: runs the application object from main the way the Windows entry point runs it, with
// the command line after the program name as m_lpCmdLine.
#include "afx/WinApp.h"

#include "afx/Diagnostics.h"
#include "afx/Exceptions.h"
#include "afx/ResourceHandle.h"
#include "afx/Wnd.h"

#include <cstring>

// Starts the toolkit, fills in the application object that its constructor has already registered,
// runs it, and then shuts the toolkit down. The fields are set before InitInstance so that its
// overrides can read them.
int AfxWinMain(int argc, char** argv)
{
    static int s_argc = 0;
    s_argc = argc;
    tlv::win::EnsureApplication(s_argc, argv);

    CWinApp* pApp = AfxGetApp();
    ASSERT(pApp != nullptr);
    if (!pApp)
        return -1;

    pApp->m_hInstance = tlv::win::AppInstance();
    pApp->m_hPrevInstance = nullptr;
    if (AfxGetResourceHandle() == nullptr)
        AfxSetResourceHandle(pApp->m_hInstance);

    // Word boundaries are not kept: the arguments "a" and "b c" give "a b c".
    CString cmdLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            cmdLine += ' ';
        cmdLine += argv[i];
    }
    pApp->m_strCmdLine = cmdLine;
    // Points into m_strCmdLine's own buffer, so changing that string later can leave this pointer
    // dangling.
    pApp->m_lpCmdLine = const_cast<LPSTR>(static_cast<LPCSTR>(pApp->m_strCmdLine));
    pApp->m_nCmdShow = SW_SHOWNORMAL;

    if (argc > 0 && argv[0]) {
        // "/opt/bin/prog" gives "prog"; without a slash the whole of argv[0] is used.
        LPCSTR slash = std::strrchr(argv[0], '/');
        pApp->m_strExeName = slash ? slash + 1 : argv[0];
        pApp->m_pszExeName = pApp->m_strExeName;
    }
    // A name given to the constructor, or set since, wins over the resource title.
    if (!pApp->m_pszAppName) {
        if (!pApp->m_strAppName.LoadString(AFX_IDS_APP_TITLE))
            pApp->m_strAppName = pApp->m_strExeName;
        pApp->m_pszAppName = pApp->m_strAppName;
    }

    int nResult = -1;
    if (pApp->InitInstance()) {
        nResult = pApp->Run();
    } else if (CWnd* pMainWnd = pApp->m_pMainWnd; pMainWnd && pMainWnd->m_hWnd) {
        TRACE("Warning: destroying the main window left by a failed InitInstance\n");
        // WM_NCDESTROY clears m_pMainWnd and PostNcDestroy may delete the object, so pMainWnd must
        // not be used after this call.
        pMainWnd->DestroyWindow();
    }

    tlv::win::ShutdownApplication();
    return nResult;
}
