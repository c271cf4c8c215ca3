// The fixture of the application object's tests: a scratch profile folder per test, the resources
// registered, the debug output captured line by line, message boxes recorded and confirmed and any
// other modal window (the logon dialog) cancelled; and small helpers to look into a real store.
#pragma once

#include "TlvResources.h"
#include "app/heron.h"
#include "mapisupport/UTILS.h"
#include "resource.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

// Reaches the application object's protected steps.
struct HeronTestAccess {
    static BOOL OpenStdMAPIResources(CHeronApp& app) { return app.OpenStdMAPIResources(); }
    static void CreateFonts(CHeronApp& app) { app.CreateFonts(); }
    static void DeleteFonts(CHeronApp& app) { app.DeleteFonts(); }
    static void ApplyFontChoice(CHeronApp& app, LOGFONT& lf) { app.ApplyFontChoice(lf); }
};

using Bytes = std::vector<BYTE>;

class HeronTest : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        m_strBase
            = std::string(std::getenv("HOME")) + "/app-tests/" + info->test_suite_name() + "." + info->name();
        std::filesystem::remove_all(m_strBase);
        std::filesystem::create_directories(m_strBase);
        setenv("XDG_CONFIG_HOME", (m_strBase + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_strBase + "/data").c_str(), 1);
        setenv("XDG_STATE_HOME", (m_strBase + "/state").c_str(), 1);

        TlvRegisterResources();
        if (!AfxGetResourceHandle())
            AfxSetResourceHandle(tlv::win::AppInstance());
        m_previousSink = tlv::win::SetDebugSink([this](std::string_view text) { m_strDebug += text; });
        tlv::win::SetModalHook([this](HWND hwnd) {
            std::string text = tlv::win::GetMessageBoxText(hwnd);
            if (tlv::win::PressMessageBoxButton(hwnd, IDOK)) {
                m_boxes.push_back(text);
                return;
            }
            ++m_cDialogsCancelled;
            ::PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
    }

    void TearDown() override
    {
        if (theApp.m_pMainWnd && theApp.m_pMainWnd->GetSafeHwnd())
            theApp.m_pMainWnd->DestroyWindow();
        theApp.m_pMainWnd = nullptr;
        theApp.ExitInstance();
        tlv::win::SetModalHook({});
        tlv::win::SetDebugSink(m_previousSink);
    }

    // The debug output since the test began (or the last ClearTrace), one entry per line.
    std::vector<std::string> TraceLines() const
    {
        std::vector<std::string> lines;
        std::string line;
        for (char c : m_strDebug) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else if (c != '\r') {
                line += c;
            }
        }
        if (!line.empty())
            lines.push_back(line);
        return lines;
    }
    void ClearTrace() { m_strDebug.clear(); }

    static std::string StringOf(UINT nID)
    {
        CString str;
        str.LoadString(nID);
        return static_cast<LPCSTR>(str);
    }

    // Logs on to the default profile (made on first use) and hands the session to theApp, as the
    // start-up does before it opens the standard resources.
    IMAPISession* LogonForApp()
    {
        EXPECT_EQ(MAPIInitialize(nullptr), S_OK);
        theApp.m_fMAPIInitialized = TRUE;
        IMAPISession* pSession = nullptr;
        EXPECT_EQ(MAPILogon(0, "", nullptr, MAPI_EXTENDED, 0, &pSession), S_OK);
        theApp.m_pSession = pSession;
        return pSession;
    }

    // Gives back what the standard resources opened, keeping the session, so they can open again.
    static void ReleaseStdResources()
    {
        if (theApp.m_pAdrBook)
            theApp.m_pAdrBook->Release();
        if (theApp.m_pfldrInBox)
            theApp.m_pfldrInBox->Release();
        if (theApp.m_pDefaultStore)
            theApp.m_pDefaultStore->Release();
        MAPIFreeBuffer(theApp.m_pEntryIDSelf);
        MAPIFreeBuffer(theApp.m_pEntryIDSentMail);
        theApp.m_pAdrBook = nullptr;
        theApp.m_pfldrInBox = nullptr;
        theApp.m_pDefaultStore = nullptr;
        theApp.m_pEntryIDSelf = nullptr;
        theApp.m_pEntryIDSentMail = nullptr;
        theApp.m_cbEntryIDSelf = 0;
        theApp.m_cbEntryIDSentMail = 0;
    }

    // The session's default store, open for writing, found without the application's code.
    static IMsgStore* OpenDefaultStore(IMAPISession* pSession)
    {
        LPMAPITABLE ptbl = nullptr;
        EXPECT_EQ(pSession->GetMsgStoresTable(0, &ptbl), S_OK);
        SizedSPropTagArray(2, cols) = { 2, { PR_DEFAULT_STORE, PR_ENTRYID } };
        EXPECT_EQ(ptbl->SetColumns(LPSPROPTAGARRAY_OF(cols), 0), S_OK);
        LPSRowSet prws = nullptr;
        EXPECT_EQ(ptbl->QueryRows(100, 0, &prws), S_OK);
        Bytes eid;
        for (ULONG i = 0; i < prws->cRows; ++i) {
            const SPropValue* pv = prws->aRow[i].lpProps;
            if (eid.empty() || (pv[0].ulPropTag == PR_DEFAULT_STORE && pv[0].Value.b))
                eid.assign(pv[1].Value.bin.lpb, pv[1].Value.bin.lpb + pv[1].Value.bin.cb);
        }
        FreeRowSet(prws);
        ptbl->Release();
        IMsgStore* pmdb = nullptr;
        EXPECT_EQ(pSession->OpenMsgStore(0, ULONG(eid.size()), reinterpret_cast<LPENTRYID>(eid.data()),
                      nullptr, MDB_WRITE, &pmdb),
            S_OK);
        return pmdb;
    }

    // One binary property; empty when it is absent.
    static Bytes BinaryProp(IMAPIProp* pobj, ULONG ulPropTag)
    {
        SizedSPropTagArray(1, tags) = { 1, { ulPropTag } };
        ULONG cValues = 0;
        LPSPropValue pval = nullptr;
        Bytes result;
        if (SUCCEEDED(pobj->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &cValues, &pval))) {
            if (pval[0].ulPropTag == ulPropTag)
                result.assign(pval[0].Value.bin.lpb, pval[0].Value.bin.lpb + pval[0].Value.bin.cb);
            MAPIFreeBuffer(pval);
        }
        return result;
    }

    static IMAPIFolder* OpenFolder(IMsgStore* pmdb, const Bytes& eid)
    {
        IMAPIFolder* pfldr = nullptr;
        ULONG ulType = 0;
        EXPECT_EQ(pmdb->OpenEntry(ULONG(eid.size()), eid.empty() ? nullptr : (LPENTRYID)eid.data(), nullptr,
                      MAPI_MODIFY, &ulType, reinterpret_cast<LPUNKNOWN*>(&pfldr)),
            S_OK);
        return pfldr;
    }

    // The subfolders of pfldr in the hierarchy table's order: name and entry identifier.
    static std::vector<std::pair<std::string, Bytes>> Subfolders(IMAPIFolder* pfldr)
    {
        std::vector<std::pair<std::string, Bytes>> result;
        LPMAPITABLE ptbl = nullptr;
        EXPECT_EQ(pfldr->GetHierarchyTable(0, &ptbl), S_OK);
        SizedSPropTagArray(2, cols) = { 2, { PR_DISPLAY_NAME, PR_ENTRYID } };
        EXPECT_EQ(ptbl->SetColumns(LPSPROPTAGARRAY_OF(cols), 0), S_OK);
        LPSRowSet prws = nullptr;
        EXPECT_EQ(ptbl->QueryRows(100, 0, &prws), S_OK);
        for (ULONG i = 0; i < prws->cRows; ++i) {
            const SPropValue* pv = prws->aRow[i].lpProps;
            result.emplace_back(
                pv[0].Value.lpszA, Bytes(pv[1].Value.bin.lpb, pv[1].Value.bin.lpb + pv[1].Value.bin.cb));
        }
        FreeRowSet(prws);
        ptbl->Release();
        return result;
    }

    static std::vector<std::string> Names(const std::vector<std::pair<std::string, Bytes>>& folders)
    {
        std::vector<std::string> names;
        for (const auto& f : folders)
            names.push_back(f.first);
        return names;
    }

    static Bytes FolderNamed(
        const std::vector<std::pair<std::string, Bytes>>& folders, const std::string& name)
    {
        for (const auto& f : folders)
            if (f.first == name)
                return f.second;
        return {};
    }

    // A new folder under pfldrParent, saved; gives back its entry identifier.
    static Bytes MakeFolder(IMAPIFolder* pfldrParent, LPCSTR pszName)
    {
        IMAPIFolder* pfldr = nullptr;
        EXPECT_EQ(pfldrParent->CreateFolder(FOLDER_GENERIC, pszName, nullptr, nullptr, 0, &pfldr), S_OK);
        EXPECT_EQ(pfldr->SaveChanges(KEEP_OPEN_READONLY), S_OK);
        Bytes eid = BinaryProp(pfldr, PR_ENTRYID);
        pfldr->Release();
        return eid;
    }

    // The receive folder of a class and the explicit class registered for it.
    static std::pair<Bytes, std::string> ReceiveFolder(IMsgStore* pmdb, LPCSTR pszClass)
    {
        ULONG cb = 0;
        LPENTRYID peid = nullptr;
        LPSTR pszExplicit = nullptr;
        std::pair<Bytes, std::string> result;
        if (SUCCEEDED(pmdb->GetReceiveFolder(pszClass, 0, &cb, &peid, &pszExplicit))) {
            result.first.assign(reinterpret_cast<BYTE*>(peid), reinterpret_cast<BYTE*>(peid) + cb);
            result.second = pszExplicit ? pszExplicit : "";
            MAPIFreeBuffer(peid);
            MAPIFreeBuffer(pszExplicit);
        }
        return result;
    }

    std::string m_strBase;
    std::string m_strDebug;
    std::vector<std::string> m_boxes;
    int m_cDialogsCancelled = 0;
    tlv::win::DebugSink m_previousSink;
};
