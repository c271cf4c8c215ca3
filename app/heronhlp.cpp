// CHeronApp's help: the user guide, installed beside the program, shown in the help window at the
// topic of a help context, and the command's prompt when the guide has no topic for it.
#include "app/heron.h"

#include "app/HELPTOPIC.h"
#include "resource.h"

#include <filesystem>
#include <string>

std::string CHeronApp::GetGuideFolder() const
{
    if (m_pszHelpFilePath && *m_pszHelpFilePath)
        return std::filesystem::path(m_pszHelpFilePath).parent_path().string();
    char szProgram[4096] = {};
    DWORD cch = ::GetModuleFileName(nullptr, szProgram, sizeof(szProgram));
    if (cch == 0 || cch >= sizeof(szProgram))
        return "share/telvane/guide";
    // The same place relative to the program installed (PREFIX/bin) and in the build tree.
    std::filesystem::path folder
        = std::filesystem::path(szProgram).parent_path() / ".." / "share" / "telvane" / "guide";
    return folder.lexically_normal().string();
}

void CHeronApp::WinHelp(DWORD_PTR dwData, UINT nCmd)
{
    LPCSTR pszPage = kszHelpContents;
    switch (nCmd) {
    case HELP_QUIT:
        ::HtmlHelp(nullptr, nullptr, HH_CLOSE_ALL, 0);
        return;
    case HELP_HELPONHELP:
        pszPage = kszHelpUsing;
        break;
    case HELP_CONTEXT:
        if (LPCSTR pszTopic = HelpTopicFor(dwData)) {
            pszPage = pszTopic;
        } else if (dwData >= HID_BASE_COMMAND && dwData < HID_BASE_COMMAND + 0x10000) {
            // No topic: the command's own description says what it does.
            CString strPrompt;
            CString strFull;
            if (strFull.LoadString(UINT(dwData - HID_BASE_COMMAND))
                && AfxExtractSubString(strPrompt, strFull, 0) && !strPrompt.IsEmpty()) {
                AfxMessageBox(strPrompt, MB_OK | MB_ICONINFORMATION);
                return;
            }
        }
        break;
    default:
        break;
    }

    const std::string strFolder = GetGuideFolder();
    HWND hwndCaller = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    if (::HtmlHelp(hwndCaller, (strFolder + "/" + pszPage).c_str(), HH_DISPLAY_TOPIC, 0))
        return;
    // A guide that lacks one page still has its contents.
    if (pszPage != kszHelpContents
        && ::HtmlHelp(hwndCaller, (strFolder + "/" + kszHelpContents).c_str(), HH_DISPLAY_TOPIC, 0))
        return;
    CString strMessage;
    AfxFormatString1(strMessage, IDS_HELPNOTFOUND, strFolder.c_str());
    AfxMessageBox(strMessage, MB_OK | MB_ICONEXCLAMATION);
}
