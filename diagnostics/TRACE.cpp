// The trace-tag table, the tagged trace line and the heap-checking switch with their profile
// entries.
#include "diagnostics/TRACE.h"

#include "afx/Afx.h"

#include <cstdarg>

namespace {

// The formatted message and the written line, with their terminating zero.
constexpr int cchMessageMax = 512;
constexpr int cchLineMax = 128;

void ApplyHeapChecking()
{
    if (fHeapChecking)
        afxMemDF |= checkAlwaysMemDF;
    else
        afxMemDF &= ~checkAlwaysMemDF;
    // The class library checks the heap at once; a build without a checking heap says so here.
    AfxCheckMemory();
}

} // namespace

STagInfo s_atiTags[cTraceTags] = {
    { "Compound View", "CompoundView", FALSE },
    { "Text Buffer", "TextBuff", FALSE },
    { "Table Viewer", "TableView", FALSE },
    { "Main Application", "Heron", FALSE },
    { "OLE Object Site", "CntrItem", FALSE },
    { "Message Document", "MsgDoc", FALSE },
    { "Message View", "MsgView", FALSE },
    { "Hierarchy Table View", "HierView", FALSE },
    { "Address Book Hierarchy View", "ABookHV", FALSE },
    { "Folder Hierarchy View", "FolderHV", FALSE },
    { "Utility Functions", "Utils", FALSE },
    { "Address Book Document", "ABookDoc", FALSE },
    { "Address Book View", "ABookView", FALSE },
    { "ToolBar/ToolBox", "ToolBox", FALSE },
    { "Embedded Doc/View Templates", "EmbTemplate", FALSE },
    { "Embedded Objects", "EmbObj", FALSE },
    { "Embedded OLE Objects", "EmbOleObj", FALSE },
    { "Compound Document", "CompoundDoc", FALSE },
    { "Embedded File Objects", "EmbFileObj", FALSE },
    { "Message Printing", "MsgPrint", FALSE },
};

int fHeapChecking = 0;

void DbgInitialize()
{
    CWinApp* pApp = AfxGetApp();
    ASSERT(pApp != nullptr);
    const CString strOpts = pApp->GetProfileString(szDbgSection, szDbgTraceOpts, "");
    for (int i = 0; i < cTraceTags; ++i)
        s_atiTags[i].m_fOn = strOpts.GetLength() > i && strOpts[i] == '1';

    fHeapChecking = pApp->GetProfileInt(szDbgSection, szDbgHeapChecking, 0) != 0 ? 1 : 0;
    ApplyHeapChecking();
}

void DbgTrace(int nTag, const char* pszFormat, ...)
{
    if (!afxTraceEnabled)
        return;
    ASSERT(nTag >= 0 && nTag < cTraceTags);
    if (nTag < 0 || nTag >= cTraceTags || !s_atiTags[nTag].m_fOn || !pszFormat)
        return;

    // A message may carry user data (a subject, a folder name): a long one is cut, not asserted.
    char szMessage[cchMessageMax];
    va_list args;
    va_start(args, pszFormat);
    wvnsprintf(szMessage, cchMessageMax, pszFormat, args);
    va_end(args);

    char szLine[cchLineMax];
    wnsprintf(szLine, cchLineMax, "%s: %s", s_atiTags[nTag].m_szPrefix, szMessage);
    afxDump << szLine;
}

void DbgToggleHeapChecking()
{
    fHeapChecking = fHeapChecking ? 0 : 1;
    AfxGetApp()->WriteProfileInt(szDbgSection, szDbgHeapChecking, fHeapChecking);
    ApplyHeapChecking();
}
