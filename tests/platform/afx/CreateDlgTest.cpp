// CWnd::CreateDlg: a window object that is no CDialog made as a modeless child dialog from a
// template resource, attached before its first message; a missing template makes nothing.
#include "AfxTestSupport.h"

#include "win/ResourceTable.h"

#include <vector>

namespace {

constexpr WORD kTemplate = 0x6D00;
constexpr WORD kEdit = 100;

// A child template with one edit control, in the layer's binary form.
const std::vector<BYTE>& TemplateBytes()
{
    static const std::vector<BYTE> s_bytes = [] {
        std::vector<BYTE> b;
        auto word = [&](WORD w) {
            b.push_back(BYTE(w));
            b.push_back(BYTE(w >> 8));
        };
        auto dword = [&](DWORD d) {
            word(WORD(d));
            word(WORD(d >> 16));
        };
        dword(WS_CHILD | WS_VISIBLE);
        dword(0);
        word(1);
        for (WORD w : { 0, 0, 120, 40 })
            word(w);
        word(0); // no menu
        word(0); // the standard class
        word(0); // no caption
        while (b.size() % 4)
            b.push_back(0);
        dword(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL);
        dword(0);
        for (WORD w : { 4, 4, 100, 12 })
            word(w);
        word(kEdit);
        word(0xFFFF);
        word(0x81);
        word(0); // no text
        word(0); // no creation data
        return b;
    }();
    return s_bytes;
}

class CFormLike : public CWnd {
public:
    std::vector<UINT> m_messages;
    BOOL m_fPostNcDestroy = FALSE;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        m_messages.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    void PostNcDestroy() override { m_fPostNcDestroy = TRUE; }
};

TEST(CreateDlgTest, MakesAChildDialogWithTheObjectAttachedFromTheFirstMessage)
{
    static const tlv::win::ResourceEntry s_entry { WORD(5), kTemplate, TemplateBytes().data(),
        DWORD(TemplateBytes().size()) };
    tlv::win::RegisterResourceTable(&s_entry, 1);
    CWnd parent;
    ASSERT_TRUE(
        parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));

    CFormLike form;
    ASSERT_TRUE(form.CreateDlg(MAKEINTRESOURCE(kTemplate), &parent));
    EXPECT_EQ(CWnd::FromHandlePermanent(form.m_hWnd), &form);
    EXPECT_EQ(form.GetParent(), &parent);
    EXPECT_NE(form.GetDlgItem(kEdit), nullptr);
    // Every message reached the object: creation came first, the dialog's initialisation after.
    ASSERT_FALSE(form.m_messages.empty());
    EXPECT_EQ(form.m_messages.front(), UINT(WM_NCCREATE));
    EXPECT_NE(
        std::find(form.m_messages.begin(), form.m_messages.end(), UINT(WM_CREATE)), form.m_messages.end());
    EXPECT_NE(std::find(form.m_messages.begin(), form.m_messages.end(), UINT(WM_INITDIALOG)),
        form.m_messages.end());
    EXPECT_TRUE(form.ExecuteDlgInit(MAKEINTRESOURCE(kTemplate)));
    form.DestroyWindow();
    EXPECT_TRUE(form.m_fPostNcDestroy);

    CFormLike missing;
    EXPECT_FALSE(missing.CreateDlg(MAKEINTRESOURCE(0x6D0F), &parent));
    EXPECT_EQ(missing.m_hWnd, nullptr);
    EXPECT_FALSE(missing.m_fPostNcDestroy);
    parent.DestroyWindow();
}

} // namespace
