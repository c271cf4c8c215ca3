// Tests of the layer's classic file dialog driven by real keys and clicks: a name typed into the
// focused name field and Enter, a folder opened by double-clicking the directory list and a file
// picked by double-clicking the file list.
#include "ControlTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <string>

namespace {

class FileDialogKeysTest : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        ASSERT_TRUE(m_tmp.isValid());
        m_dir = QDir::cleanPath(m_tmp.path()).toStdString();
        QDir().mkpath(QString::fromStdString(m_dir + "/docs"));
        for (const char* name : { "a.txt", "docs/b.txt", "docs/c.txt" }) {
            QFile f(QString::fromStdString(m_dir + "/" + name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        m_ofn.lStructSize = sizeof m_ofn;
        m_ofn.lpstrFile = m_file;
        m_ofn.nMaxFile = sizeof m_file;
        m_ofn.lpstrInitialDir = m_dir.c_str();
        m_ofn.lpstrFilter = "Text (*.txt)\0*.txt\0\0";
        m_ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    }
    void TearDown() override
    {
        tlv::win::SetModalHook({});
        ControlTest::TearDown();
    }
    // Double-clicks item nItem of list nList with the mouse.
    static void DoubleClickItem(HWND hDlg, int nList, int nItem)
    {
        HWND hList = GetDlgItem(hDlg, nList);
        RECT r {};
        SendMessage(hList, LB_GETITEMRECT, WPARAM(nItem), reinterpret_cast<LPARAM>(&r));
        const QPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        QTest::mouseClick(WidgetOf(hList), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(WidgetOf(hList), Qt::LeftButton, Qt::NoModifier, at);
        // Runs what the clicks queued, as the dialog's modal loop would.
        MSG msg;
        while (IsWindow(hDlg) && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessage(hDlg, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    }
    // Cancels the dialog once the hook's steps are done, should they have left it open (a failed
    // step must not leave the modal loop waiting).
    struct CancelAfter {
        HWND hDlg;
        ~CancelAfter()
        {
            if (IsWindowVisible(hDlg)) // an ended dialog is hidden until its loop returns
                PostMessage(hDlg, WM_COMMAND, IDCANCEL, 0);
        }
    };
    static int IndexOf(HWND hDlg, int nList, const char* text)
    {
        return int(
            SendDlgItemMessage(hDlg, nList, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text)));
    }

    QTemporaryDir m_tmp;
    std::string m_dir;
    char m_file[512] = {};
    OPENFILENAME m_ofn {};
};

TEST_F(FileDialogKeysTest, ANameTypedIntoTheFocusedFieldAndEnterChooseTheFile)
{
    bool focused = false;
    tlv::win::SetModalHook([&](HWND hDlg) {
        CancelAfter guard { hDlg };
        focused = GetFocus() == GetDlgItem(hDlg, edt1);
        QTest::keyClicks(WidgetOf(GetDlgItem(hDlg, edt1)), "docs/c.txt");
        QTest::keyClick(WidgetOf(GetDlgItem(hDlg, edt1)), Qt::Key_Return);
    });
    ASSERT_TRUE(GetOpenFileName(&m_ofn));
    EXPECT_TRUE(focused);
    EXPECT_EQ(std::string(m_file), m_dir + "/docs/c.txt");
    EXPECT_EQ(std::string(m_file + m_ofn.nFileOffset), "c.txt");
    EXPECT_EQ(std::string(m_file + m_ofn.nFileExtension), "txt");
    EXPECT_EQ(m_ofn.nFilterIndex, 1u);
}

TEST_F(FileDialogKeysTest, DoubleClicksOpenAFolderAndChooseAFile)
{
    std::string folder;
    tlv::win::SetModalHook([&](HWND hDlg) {
        CancelAfter guard { hDlg };
        const int docs = IndexOf(hDlg, lst2, "[docs]");
        ASSERT_GE(docs, 0);
        DoubleClickItem(hDlg, lst2, docs);
        char text[512] = {};
        GetDlgItemText(hDlg, stc1, text, sizeof text);
        folder = text;
        const int b = IndexOf(hDlg, lst1, "b.txt");
        ASSERT_GE(b, 0);
        DoubleClickItem(hDlg, lst1, b);
    });
    ASSERT_TRUE(GetOpenFileName(&m_ofn));
    EXPECT_EQ(folder, m_dir + "/docs");
    EXPECT_EQ(std::string(m_file), m_dir + "/docs/b.txt");
}

} // namespace
