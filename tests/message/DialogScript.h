// Test support for the message window's modal dialogs: a script that runs steps on the dialog under
// test once it is up and answers the message boxes that come up over it, recording their texts.
#pragma once

#include "afx/Afx.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class CDialogScript {
public:
    // steps get the first modal window from now on and must end it; boxes over it are answered
    // with answers in turn (then IDOK). Another dialog over it is cancelled and counted.
    explicit CDialogScript(std::function<void(HWND)> steps, std::vector<int> answers = {})
        : m_steps(std::move(steps))
        , m_answers(std::move(answers))
    {
        tlv::win::SetModalHook([this](HWND hwnd) { OnModal(hwnd); });
    }
    ~CDialogScript() { tlv::win::SetModalHook({}); }
    CDialogScript(const CDialogScript&) = delete;
    CDialogScript& operator=(const CDialogScript&) = delete;

    bool Ran() const { return m_hDlg != nullptr; }

    std::vector<std::string> m_boxes; // the texts of the boxes answered, in order
    int m_cOthers = 0; // other dialogs cancelled

    static void Press(HWND hDlg, int nID)
    {
        ::SendMessage(
            hDlg, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(hDlg, nID)));
    }
    static std::string Text(HWND hDlg, int nID)
    {
        char sz[4096] = {};
        ::GetDlgItemText(hDlg, nID, sz, sizeof sz);
        return sz;
    }
    static std::vector<std::string> ListItems(HWND hDlg, int nID)
    {
        std::vector<std::string> items;
        const int c = int(::SendDlgItemMessage(hDlg, nID, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < c; ++i) {
            char sz[1024] = {};
            ::SendDlgItemMessage(hDlg, nID, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(sz));
            items.push_back(sz);
        }
        return items;
    }
    // Selects entry i of a list box as a click would (the dialog hears LBN_SELCHANGE).
    static void Select(HWND hDlg, int nID, int i)
    {
        ::SendDlgItemMessage(hDlg, nID, LB_SETCURSEL, WPARAM(i), 0);
        ::SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(nID, LBN_SELCHANGE),
            reinterpret_cast<LPARAM>(::GetDlgItem(hDlg, nID)));
    }

private:
    void OnModal(HWND hwnd)
    {
        if (!m_hDlg) {
            m_hDlg = hwnd;
            m_steps(hwnd);
            return;
        }
        const std::string strText = tlv::win::GetMessageBoxText(hwnd);
        int id = IDOK;
        if (!m_answers.empty()) {
            id = m_answers.front();
            m_answers.erase(m_answers.begin());
        }
        if (tlv::win::PressMessageBoxButton(hwnd, id) || tlv::win::PressMessageBoxButton(hwnd, IDOK)) {
            m_boxes.push_back(strText);
            return;
        }
        ++m_cOthers;
        ::PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }

    std::function<void(HWND)> m_steps;
    std::vector<int> m_answers;
    HWND m_hDlg = nullptr;
};
