// Tests of the 3-D controls calls: a registered program's dialog controls, and a single control
// subclassed on its own, draw their one-pixel borders sunken in the desktop's shadow and light
// colours; unregistered, borders stay as they are drawn without them.
#include "ControlTestSupport.h"

#include <QPalette>

namespace {

QImage GrabAll(HWND h)
{
    return tlv::win::detail::Lookup(h)->widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class Ctl3dTest : public ControlTest {
protected:
    void TearDown() override
    {
        while (Ctl3dUnregister(GetModuleHandle(nullptr))) { }
        ControlTest::TearDown();
    }
    // A pixel of the border's top edge and one of its left edge, which the sunken border draws in
    // shadow and the flat one in the text colour.
    static std::pair<QRgb, QRgb> Corners(HWND h)
    {
        QCoreApplication::processEvents();
        tlv::win::detail::Lookup(h)->widget->repaint();
        const QImage img = GrabAll(h);
        return { img.pixel(3, 0), img.pixel(0, img.height() / 2) };
    }
};

TEST_F(Ctl3dTest, BordersOfSubclassedControlsAreSunken)
{
    const QPalette pal = tlv::win::detail::Lookup(parent)->widget->palette();
    const QRgb dark = pal.color(QPalette::Dark).rgb();
    const QRgb flat = pal.color(QPalette::WindowText).rgb();

    HWND plain = Make("Edit", "", WS_BORDER, 1, { 10, 10, 150, 34 });
    EXPECT_EQ(Corners(plain), std::make_pair(flat, flat)) << "no 3-D controls: the classic border";
    ASSERT_TRUE(Ctl3dSubclassCtl(plain));
    EXPECT_EQ(Corners(plain), std::make_pair(dark, dark)) << "one control subclassed";

    // Automatic subclassing reaches the controls of dialogs, not those of other windows.
    ASSERT_FALSE(Ctl3dAutoSubclass(GetModuleHandle(nullptr))) << "only after registering";
    ASSERT_TRUE(Ctl3dRegister(GetModuleHandle(nullptr)));
    ASSERT_TRUE(Ctl3dAutoSubclass(GetModuleHandle(nullptr)));
    HWND dlg = CreateWindow(WC_DIALOG, "", WS_POPUP | WS_VISIBLE, 50, 50, 300, 200, nullptr, nullptr,
        GetModuleHandle(nullptr), nullptr);
    made.push_back(dlg);
    HWND list = CreateWindow("ListBox", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 120, 80, dlg, nullptr,
        GetModuleHandle(nullptr), nullptr);
    HWND outside = Make("ListBox", "", WS_BORDER, 2, { 10, 60, 150, 140 });
    EXPECT_EQ(Corners(list), std::make_pair(dark, dark)) << "a dialog's list box";
    EXPECT_EQ(Corners(outside), std::make_pair(flat, flat)) << "a control outside dialogs";
    ASSERT_TRUE(Ctl3dUnregister(GetModuleHandle(nullptr)));
    tlv::win::detail::Lookup(list)->widget->update();
    EXPECT_EQ(Corners(list), std::make_pair(flat, flat)) << "unregistered";
}

} // namespace
