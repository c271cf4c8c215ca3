// Trace tags and the heap-checking switch: the program's optional progress traces, each under one
// of 20 tags that the Trace Options dialog switches, and the class library's whole-heap check.
// Both settings live in the profile's "Debug" section and are read once at start-up.
#pragma once

#include "win/Win32.h"

// One trace tag: the name the dialog shows, the prefix of its trace lines and whether it is on.
struct STagInfo {
    const char* m_szName;
    const char* m_szPrefix;
    BOOL m_fOn;
};

// The tag numbers, named after their prefixes. The order is the order of the "TraceOpts" string.
enum : int {
    tagCompoundView = 0,
    tagTextBuff = 1,
    tagTableView = 2,
    tagHeron = 3,
    tagCntrItem = 4,
    tagMsgDoc = 5,
    tagMsgView = 6,
    tagHierView = 7,
    tagABookHV = 8,
    tagFolderHV = 9,
    tagUtils = 10,
    tagABookDoc = 11,
    tagABookView = 12,
    tagToolBox = 13,
    tagEmbTemplate = 14,
    tagEmbObj = 15,
    tagEmbOleObj = 16,
    tagCompoundDoc = 17,
    tagEmbFileObj = 18,
    tagMsgPrint = 19,
    cTraceTags = 20
};

// The profile entries of both settings.
inline constexpr char szDbgSection[] = "Debug";
inline constexpr char szDbgTraceOpts[] = "TraceOpts"; // character i is "1" when tag i is on
inline constexpr char szDbgHeapChecking[] = "HeapChecking"; // 0 or 1

// The live tag table, indexed by tag number; every tag is off until DbgInitialize reads the
// profile. The Trace Options dialog edits it in place, so a change takes effect at once.
extern STagInfo s_atiTags[cTraceTags];

// The heap-checking switch, 0 or 1. Mirrors bit checkAlwaysMemDF of the class library's afxMemDF.
extern int fHeapChecking;

// Reads "Debug"/"TraceOpts" (character i "1": tag i on; missing characters and any other
// character: off) and "Debug"/"HeapChecking" (non-zero: on) from the application's profile, and
// sets or clears checkAlwaysMemDF to match. The first step of start-up.
void DbgInitialize();

// Writes "<prefix>: <message>" for tag nTag (0 to 19) to the class library's dump context, when
// the library's tracing (afxTraceEnabled) and the tag are both on. The message is formatted with
// wsprintf rules (at most 511 characters); the whole line is cut at 127 characters.
void DbgTrace(int nTag, const char* pszFormat, ...);

// Flips fHeapChecking, writes it to "Debug"/"HeapChecking" and sets or clears checkAlwaysMemDF.
// What the debug menu's Heap Checking command does.
void DbgToggleHeapChecking();
