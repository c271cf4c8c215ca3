// Helpers of the menu tests: building small menus, pumping posted messages, and reaching the toolkit
// menus the layer shows.
#pragma once

#include "WindowTestSupport.h"
#include "win/detail/Window_p.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <vector>

// Dispatches every queued message and toolkit event.
inline void Pump()
{
    QCoreApplication::processEvents();
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    QCoreApplication::processEvents();
}

// The rows of a window's menu bar, top to bottom.
inline std::vector<QMenuBar*> BarRows(HWND hwnd)
{
    tlv::win::detail::Window* w = tlv::win::detail::Lookup(hwnd);
    std::vector<QMenuBar*> rows;
    if (w && w->menuBar)
        for (QMenuBar* row : w->menuBar->findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly))
            if (!row->isHidden())
                rows.push_back(row);
    std::sort(rows.begin(), rows.end(), [](QMenuBar* a, QMenuBar* b) { return a->y() < b->y(); });
    return rows;
}

// The first row of a window's menu bar (the whole bar while the window is wide enough).
inline QMenuBar* BarOf(HWND hwnd)
{
    std::vector<QMenuBar*> rows = BarRows(hwnd);
    return rows.empty() ? nullptr : rows.front();
}

inline QMenu* OpenPopup()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

inline QAction* ActionAt(QMenu* menu, int index)
{
    return menu && index < menu->actions().size() ? menu->actions()[index] : nullptr;
}

inline void CloseMenus()
{
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    QCoreApplication::processEvents();
}

// File (New 100, Open 101 with its shortcut text, separator, Exit 102) and Edit (Cut 200, a Recent
// submenu with One 210) under a bar.
struct SampleMenu {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    HMENU edit = CreatePopupMenu();
    HMENU recent = CreatePopupMenu();
    SampleMenu()
    {
        AppendMenu(file, MF_STRING, 100, "&New\tCtrl+N");
        AppendMenu(file, MF_STRING, 101, "&Open\tEnter");
        AppendMenu(file, MF_SEPARATOR, 0, nullptr);
        AppendMenu(file, MF_STRING, 102, "E&xit");
        AppendMenu(edit, MF_STRING, 200, "Cu&t");
        AppendMenu(recent, MF_STRING, 210, "One");
        AppendMenu(edit, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "&Recent");
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    }
    ~SampleMenu() { DestroyMenu(bar); }
    SampleMenu(const SampleMenu&) = delete;
    SampleMenu& operator=(const SampleMenu&) = delete;
};
