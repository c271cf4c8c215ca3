// The fixture of the store browser's tests: the whole program started on a scratch profile, whose
// store gets nested folders and messages of known shape; the browser window's parts; real mouse
// and key input on its controls; and readers of the tree, the list and the store.
#pragma once

#include "FormFixture.h"
#include "platform/mapiui/DialogDriver.h"
#include "store/FOLDERVW.h"
#include "store/STOREDOC.h"
#include "store/STOREFRM.h"
#include "store/STOREVW.h"
#include "win/detail/Bitmap_p.h"
#include "win/detail/Input_p.h"
#include "win/detail/WindowWidget_p.h"
#include "win/detail/Window_p.h"

#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

// One store browser window.
struct SBrowser {
    CStoreFrame* pFrame = nullptr;
    CStoreDoc* pDoc = nullptr;
    CStoreView* pFolders = nullptr;
    CFolderView* pContents = nullptr;
    CFolderTableView& Tree() const { return pFolders->GetTree(); }
    CMessageTableView& List() const { return pContents->GetList(); }
};

// A message to put into a folder.
struct SNewMsg {
    const char* pszSubject;
    const char* pszSender = "Ann Archer";
    bool fRead = false;
    bool fAttach = false;
    SYSTEMTIME stDelivery { 1994, 3, 0, 5, 9, 7, 2, 0 };
};

class StoreTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        // The IPM subtree holds, besides the standard folders, Projects > Alpha > Deep and Zeta.
        m_subtree = BinaryProp(theApp.m_pDefaultStore, PR_IPM_SUBTREE_ENTRYID);
        IMAPIFolder* pSubtree = OpenFolder(theApp.m_pDefaultStore, m_subtree);
        m_projects = MakeFolder(pSubtree, "Projects");
        m_zeta = MakeFolder(pSubtree, "Zeta");
        pSubtree->Release();
        IMAPIFolder* pProjects = OpenFolder(theApp.m_pDefaultStore, m_projects);
        m_alpha = MakeFolder(pProjects, "Alpha");
        pProjects->Release();
        IMAPIFolder* pAlpha = OpenFolder(theApp.m_pDefaultStore, m_alpha);
        m_deep = MakeFolder(pAlpha, "Deep");
        pAlpha->Release();
        Settle();
        m_browser = ActiveBrowser();
        ASSERT_NE(m_browser.pFrame, nullptr);
        m_browser.pFrame->MoveWindow(0, 0, 900, 500);
        Settle();
        ClearTrace();
    }
    void TearDown() override
    {
        tlv::win::detail::NoteKey(VK_CONTROL, false);
        FormTest::TearDown();
        HrDispatchNotifications(0);
    }

    // Delivers the store's notifications and lets the windows repaint.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i) {
            HrDispatchNotifications(0);
            Pump();
        }
    }

    // The active store window's parts, or nulls.
    SBrowser ActiveBrowser() const
    {
        SBrowser b;
        CFrameWnd* pFrame = MainFrame()->GetActiveFrame();
        b.pFrame = dynamic_cast<CStoreFrame*>(pFrame);
        if (!b.pFrame)
            return b;
        b.pFolders = dynamic_cast<CStoreView*>(b.pFrame->m_wndSplitter.GetPane(0, 0));
        b.pContents = dynamic_cast<CFolderView*>(b.pFrame->m_wndSplitter.GetPane(0, 1));
        b.pDoc = b.pFolders ? b.pFolders->GetDocument() : nullptr;
        return b;
    }
    // The store windows open now.
    static int BrowserCount()
    {
        int c = 0;
        POSITION pos = theApp.m_ptplStore->GetFirstDocPosition();
        while (pos) {
            theApp.m_ptplStore->GetNextDoc(pos);
            ++c;
        }
        return c;
    }

    // Messages of a folder, saved; gives back their entry identifiers in order.
    static std::vector<Bytes> AddMessages(const Bytes& folder, const std::vector<SNewMsg>& msgs)
    {
        IMAPIFolder* pfldr = OpenFolder(theApp.m_pDefaultStore, folder);
        std::vector<Bytes> eids;
        for (const SNewMsg& m : msgs) {
            IMessage* pMsg = nullptr;
            EXPECT_EQ(pfldr->CreateMessage(nullptr, 0, &pMsg), S_OK);
            SPropValue v[4] {};
            v[0].ulPropTag = PR_SUBJECT;
            v[0].Value.lpszA = const_cast<char*>(m.pszSubject);
            v[1].ulPropTag = PR_SENDER_NAME;
            v[1].Value.lpszA = const_cast<char*>(m.pszSender);
            v[2].ulPropTag = PR_MESSAGE_DELIVERY_TIME;
            EXPECT_TRUE(::SystemTimeToFileTime(&m.stDelivery, &v[2].Value.ft));
            v[3].ulPropTag = PR_MESSAGE_CLASS;
            v[3].Value.lpszA = const_cast<char*>("IPM.Note");
            LPSPropProblemArray pProblems = nullptr;
            EXPECT_EQ(pMsg->SetProps(4, v, &pProblems), S_OK);
            EXPECT_EQ(pProblems, nullptr);
            MAPIFreeBuffer(pProblems);
            if (m.fAttach) {
                IAttach* pAttach = nullptr;
                ULONG ulNum = 0;
                EXPECT_EQ(pMsg->CreateAttach(nullptr, 0, &ulNum, &pAttach), S_OK);
                SPropValue a[2] {};
                a[0].ulPropTag = PR_ATTACH_METHOD;
                a[0].Value.l = ATTACH_BY_VALUE;
                a[1].ulPropTag = PR_ATTACH_DATA_BIN;
                a[1].Value.bin = { 3, reinterpret_cast<LPBYTE>(const_cast<char*>("abc")) };
                EXPECT_EQ(pAttach->SetProps(2, a, nullptr), S_OK);
                EXPECT_EQ(pAttach->SaveChanges(0), S_OK);
                pAttach->Release();
            }
            EXPECT_EQ(pMsg->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
            EXPECT_EQ(pMsg->SetReadFlag(m.fRead ? 0 : CLEAR_READ_FLAG), S_OK);
            eids.push_back(BinaryProp(pMsg, PR_ENTRYID));
            pMsg->Release();
        }
        pfldr->Release();
        return eids;
    }

    // The subjects of a folder's messages, in the contents table's order.
    static std::vector<std::string> Subjects(const Bytes& folder)
    {
        IMAPIFolder* pfldr = OpenFolder(theApp.m_pDefaultStore, folder);
        LPMAPITABLE ptbl = nullptr;
        EXPECT_EQ(pfldr->GetContentsTable(0, &ptbl), S_OK);
        SizedSPropTagArray(1, cols) = { 1, { PR_SUBJECT } };
        EXPECT_EQ(ptbl->SetColumns(LPSPROPTAGARRAY_OF(cols), 0), S_OK);
        LPSRowSet prws = nullptr;
        EXPECT_EQ(ptbl->QueryRows(1000, 0, &prws), S_OK);
        std::vector<std::string> out;
        for (ULONG i = 0; prws && i < prws->cRows; ++i)
            out.push_back(
                prws->aRow[i].lpProps[0].ulPropTag == PR_SUBJECT ? prws->aRow[i].lpProps[0].Value.lpszA : "");
        if (prws)
            FreeRowSet(prws);
        ptbl->Release();
        pfldr->Release();
        return out;
    }

    // A folder's PR_DISPLAY_NAME, read from the store.
    static std::string RawPropName(const Bytes& folder)
    {
        IMAPIFolder* pfldr = OpenFolder(theApp.m_pDefaultStore, folder);
        SizedSPropTagArray(1, tags) = { 1, { PR_DISPLAY_NAME } };
        ULONG c = 0;
        LPSPropValue pv = nullptr;
        std::string name;
        if (SUCCEEDED(pfldr->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &c, &pv))
            && pv[0].ulPropTag == PR_DISPLAY_NAME)
            name = pv[0].Value.lpszA;
        MAPIFreeBuffer(pv);
        pfldr->Release();
        return name;
    }

    // The tree as text: two blanks per level, the row's name ("(store)" for a store row), "+"
    // after an expanded row.
    std::vector<std::string> Tree() const
    {
        CFolderTableView& tv = m_browser.Tree();
        std::vector<std::string> lines;
        for (int i = 0; i < tv.GetCount(); ++i) {
            const STableDescriptor* pTD = tv.LevelOf(i);
            std::string line(size_t(pTD ? pTD->m_nDepth * 2 : 0), ' ');
            line += pTD && pTD->m_ulObjType == MAPI_STORE ? "(store)" : RowName(i);
            if (tv.ItemData(i) & hvExpanded)
                line += " +";
            lines.push_back(line);
        }
        return lines;
    }
    std::string RowName(int nIndex) const
    {
        CFolderTableView& tv = m_browser.Tree();
        const STableDescriptor* pTD = tv.LevelOf(nIndex);
        std::string name;
        LPSRowSet prws = nullptr;
        if (pTD
            && SUCCEEDED(pTD->m_ptbl->SeekRow(BOOKMARK_BEGINNING, LONG(HvRow(tv.ItemData(nIndex))), nullptr))
            && SUCCEEDED(pTD->m_ptbl->QueryRows(1, TBL_NOADVANCE, &prws))) {
            if (prws->cRows == 1 && PROP_TYPE(prws->aRow[0].lpProps[2].ulPropTag) == PT_STRING8)
                name = prws->aRow[0].lpProps[2].Value.lpszA;
            FreeRowSet(prws);
        }
        return name;
    }
    // The tree's index of the row with this name, or -1.
    int RowNamed(const std::string& name) const
    {
        for (int i = 0; i < m_browser.Tree().GetCount(); ++i)
            if (RowName(i) == name)
                return i;
        return -1;
    }
    // The entry identifier of the document's selected folder.
    Bytes SelectedFolderId() const
    {
        IMAPIFolder* pfldr = m_browser.pDoc->GetSelectedFolder();
        return pfldr ? BinaryProp(pfldr, PR_ENTRYID) : Bytes {};
    }

    // The list's rows as the pane's columns give them, as the cells' texts joined by "|".
    std::vector<std::string> ListRows() const
    {
        std::vector<std::string> out;
        LPMAPITABLE ptbl = nullptr;
        if (FAILED(m_browser.List().GetTable(&ptbl)) || !ptbl)
            return out;
        EXPECT_EQ(ptbl->SeekRow(BOOKMARK_BEGINNING, 0, nullptr), S_OK);
        LPSRowSet prws = nullptr;
        EXPECT_EQ(ptbl->QueryRows(1000, 0, &prws), S_OK);
        const CMessageTableView& tv = m_browser.List();
        for (ULONG r = 0; prws && r < prws->cRows; ++r) {
            std::string line;
            for (UINT i = 0; i < tv.GetColumnCount() && i + 2 < prws->aRow[r].cValues; ++i) {
                if (i)
                    line += "|";
                const DWORD dwKind = (tv.GetColumnFlags(i) >> csKindShift) & 0xFF;
                line += std::string(CMessageTableView::CellText(dwKind, prws->aRow[r].lpProps[i + 2]));
            }
            out.push_back(line);
        }
        if (prws)
            FreeRowSet(prws);
        return out;
    }

    // The next modal window is handed to fn once its modal loop runs; fn must end it.
    static void WhenModal(std::function<void(HWND)> fn)
    {
        tlv::win::SetModalHook([fn](HWND h) {
            tlv::win::SetModalHook({});
            RunWhenVisible(fn, h, 0);
        });
    }
    static void RunWhenVisible(std::function<void(HWND)> fn, HWND h, int cTries)
    {
        QTimer::singleShot(cTries ? 10 : 0, [fn, h, cTries] {
            if (::IsWindowVisible(h) || cTries > 200)
                fn(h);
            else
                RunWhenVisible(fn, h, cTries + 1);
        });
    }

    // The next modal window goes through these steps, each run from the modal loop once the
    // input of the one before has been delivered; the last must end the window.
    static void WhenModalSteps(std::vector<std::function<void(HWND)>> steps)
    {
        auto shared = std::make_shared<std::vector<std::function<void(HWND)>>>(std::move(steps));
        WhenModal([shared](HWND h) { RunStep(shared, 0, h); });
    }
    static void RunStep(std::shared_ptr<std::vector<std::function<void(HWND)>>> steps, size_t i, HWND h)
    {
        if (i >= steps->size())
            return;
        (*steps)[i](h);
        QTimer::singleShot(20, [steps, i, h] { RunStep(steps, i + 1, h); });
    }

    // The widget that takes a dialog control's keys.
    static QWidget* ControlWidget(HWND h) { return mapiuitest::CDialogDriver::WidgetOf(h); }

    // ---- Input ----
    static QWidget* WidgetOf(HWND h)
    {
        auto* w = tlv::win::detail::Lookup(h);
        if (!w)
            return nullptr;
        return w->content ? static_cast<QWidget*>(w->content) : static_cast<QWidget*>(w->widget.data());
    }
    static void Mouse(HWND h, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
        Qt::MouseButtons buttons = Qt::NoButton, Qt::KeyboardModifiers mods = {})
    {
        QWidget* widget = WidgetOf(h);
        if (type == QEvent::MouseMove)
            button = Qt::NoButton;
        QMouseEvent e(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, mods);
        QCoreApplication::sendEvent(widget, &e);
    }
    static void Click(HWND h, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        Mouse(h, QEvent::MouseButtonPress, at, button, button);
        Mouse(h, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    }
    static void DoubleClick(HWND h, QPoint at)
    {
        Click(h, at);
        Mouse(h, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        Mouse(h, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    // A key as the message loop delivers it: the application's pre-translation (accelerators,
    // the frame's dialog keys) first, then the window.
    static void PressKey(HWND h, UINT vk)
    {
        ::SetFocus(h);
        for (UINT m : { UINT(WM_KEYDOWN), UINT(WM_CHAR), UINT(WM_KEYUP) }) {
            if (m == WM_CHAR && vk != VK_RETURN)
                continue;
            MSG msg { h, m, vk, 0, 0, { 0, 0 } };
            if (!theApp.PreTranslateMessage(&msg))
                ::DispatchMessage(&msg);
        }
    }
    // The centre of the tree's row nIndex, in the tree's client coordinates, at the row's text.
    QPoint TreeRowPoint(int nIndex) const
    {
        CFolderTableView& tv = m_browser.Tree();
        CRect rc;
        tv.GetItemRect(nIndex, &rc);
        return QPoint(rc.right - 20, rc.CenterPoint().y);
    }
    void ClickTreeRow(int nIndex)
    {
        Click(m_browser.Tree().m_hWnd, TreeRowPoint(nIndex));
        Settle();
    }
    QPoint ListRowPoint(LONG lRow) const
    {
        const int cy = int(m_browser.List().GetRowHeight());
        return QPoint(200, int(lRow) * cy + cy / 2);
    }

    // Whether the command's update handlers enable it in the active store window.
    BOOL EnabledIn(CFrameWnd* pFrame, UINT nID)
    {
        struct CProbe : CCmdUI {
            BOOL m_bOn = FALSE;
            void Enable(BOOL bOn) override
            {
                m_bOn = bOn;
                m_bEnableChanged = TRUE;
            }
        } probe;
        probe.m_nID = nID;
        probe.DoUpdate(pFrame, TRUE);
        return probe.m_bOn;
    }

    static QImage Grab(HWND h) { return WidgetOf(h)->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    static QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
    // The 16 x 16 cell of a prepared image strip at source (x, y).
    static QImage StripCell(CBitmap* pbm, int x, int y)
    {
        return tlv::win::detail::ImageFromBitmap(static_cast<HBITMAP>(pbm->m_hObject))
            .copy(x, y, 16, 16)
            .convertToFormat(QImage::Format_RGB32);
    }
    // Whether the picture is drawn at (x, y) of the image. Its top and bottom lines are left out:
    // a focused row's focus rectangle runs along them.
    static bool HasCellAt(const QImage& img, int x, int y, const QImage& cell)
    {
        const int cy = cell.height() - 2;
        return img.copy(x, y + 1, cell.width(), cy) == cell.copy(0, 1, cell.width(), cy);
    }
    // How many pixels of a rectangle have the colour.
    static int CountColour(const QImage& img, QRect rc, QRgb rgb)
    {
        int c = 0;
        for (int y = rc.top(); y <= rc.bottom(); ++y)
            for (int x = rc.left(); x <= rc.right(); ++x)
                if (img.rect().contains(x, y) && img.pixel(x, y) == rgb)
                    ++c;
        return c;
    }

    Bytes m_subtree, m_projects, m_zeta, m_alpha, m_deep;
    SBrowser m_browser;
};
