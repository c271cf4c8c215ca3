// Tests of CFontDialog over the toolkit's font dialog: the font the user picks comes back as a
// LOGFONT with a negative character height in screen units, into the caller's structure; Cancel
// changes nothing.
#include "DocFrameTestSupport.h"

#include "win/ToolkitDialog.h"
#include "win/detail/ToolkitDialog_p.h"

#include <QCheckBox>
#include <QFontDialog>

#include <cmath>
#include <cstring>

namespace {

// Runs CFontDialog modally with no user present. Each test installs a modal hook before DoModal;
// the hook gets the dialog's window, sets a font or examines the toolkit widget, and then sends
// IDOK or IDCANCEL, which lets DoModal return. After that the tests compare the dialog's m_lf and
// the caller's LOGFONT with the font that went in. The hooks capture locals by reference, so each
// run installs its own.
LOGFONT Font(LONG height, LONG weight, BYTE italic, const char* face)
{
    LOGFONT lf {};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    // The copy stops one short of the array, so the last byte stays zero from the initialisation
    // and a long name is still terminated.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

int ScreenDpi()
{
    HDC hdc = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(hdc, LOGPIXELSY);
    ::ReleaseDC(nullptr, hdc);
    return dpi;
}

class FontDialogTest : public DocFrameTest { };

TEST_F(FontDialogTest, TheChosenFontComesBackInLogicalUnits)
{
    struct Case {
        const char* name;
        LOGFONT chosen;
        bool bold;
        bool italic;
    };
    const int dpi = ScreenDpi();
    // Negative means character height rather than cell height. At 96 dpi, 15 * 96 / 72 gives 20,
    // so the value is -20.
    const LONG h15 = -LONG(std::lround(15.0 * dpi / 72)); // 15 points
    const Case cases[] = {
        { "bold italic", Font(h15, FW_BOLD, 1, "DejaVu Sans"), true, true },
        { "plain", Font(h15, FW_NORMAL, 0, "DejaVu Sans"), false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting font differs from both choices in height and face, so a result left over
        // from the input cannot pass.
        LOGFONT lf = Font(10, FW_NORMAL, 0, "MS Sans Serif");
        CFontDialog dlg(&lf, CF_SCREENFONTS, nullptr, m_pMain);
        int nHooks = 0;
        tlv::win::SetModalHook([&](HWND hwnd) {
            ++nHooks;
            EXPECT_TRUE(tlv::win::SetToolkitDialogFont(hwnd, &c.chosen));
            ::SendMessage(hwnd, WM_COMMAND, IDOK, 0);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(nHooks, 1);
        EXPECT_EQ(dlg.m_lf.lfHeight, h15);
        // The size is in tenths of a point: 15 points read as 150.
        EXPECT_EQ(dlg.GetSize(), 150);
        EXPECT_EQ(bool(dlg.IsBold()), c.bold);
        EXPECT_EQ(bool(dlg.IsItalic()), c.italic);
        EXPECT_EQ(dlg.GetWeight(), c.bold ? FW_BOLD : FW_NORMAL);
        EXPECT_FALSE(dlg.GetFaceName().IsEmpty());
        // The caller's structure holds the choice too.
        EXPECT_EQ(lf.lfHeight, h15);
        EXPECT_EQ(lf.lfWeight, dlg.m_lf.lfWeight);
        EXPECT_STREQ(lf.lfFaceName, dlg.m_lf.lfFaceName);
    }
}

TEST_F(FontDialogTest, CancelLeavesTheFontAsItWas)
{
    LOGFONT lf = Font(-13, FW_BOLD, 1, "Courier New");
    const LOGFONT before = lf;
    CFontDialog dlg(&lf, CF_SCREENFONTS, nullptr, m_pMain);
    tlv::win::SetModalHook([&](HWND hwnd) {
        // A different font is set before cancelling, so an unchanged structure shows that the pick
        // was dropped and not merely that none was made.
        LOGFONT other = Font(-30, FW_NORMAL, 0, "DejaVu Serif");
        tlv::win::SetToolkitDialogFont(hwnd, &other);
        ::SendMessage(hwnd, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Compares all bytes, including those after the end of the face name.
    EXPECT_EQ(std::memcmp(&lf, &before, sizeof lf), 0);
}

// The character height in points that text in lf has on the screen.
double ScreenPoints(const LOGFONT& lf)
{
    HDC hdc = ::GetDC(nullptr);
    HFONT hFont = ::CreateFontIndirect(&lf);
    // The old font is kept because the new one has to leave the device context before it is
    // deleted.
    HGDIOBJ old = ::SelectObject(hdc, hFont);
    TEXTMETRIC tm {};
    ::GetTextMetrics(hdc, &tm);
    ::SelectObject(hdc, old);
    ::DeleteObject(hFont);
    const int dpi = ::GetDeviceCaps(hdc, LOGPIXELSY);
    ::ReleaseDC(nullptr, hdc);
    // Taking the internal leading off the cell height leaves the character height. At 96 dpi a
    // height of 16 pixels gives 16 * 72 / 96 = 12 points.
    return (tm.tmHeight - tm.tmInternalLeading) * 72.0 / dpi;
}

TEST_F(FontDialogTest, TheDialogOpensAtTheScreenSizeAndOffersOnlyTheEffectsAskedFor)
{
    struct Case {
        const char* name;
        LOGFONT lf;
        DWORD flags;
        bool effects;
    };
    const Case cases[] = {
        { "the setting's default cell height", Font(10, FW_NORMAL, 0, "MS Sans Serif"), CF_SCREENFONTS,
            false },
        { "a character height", Font(-16, FW_NORMAL, 0, "DejaVu Sans"), CF_SCREENFONTS, false },
        { "with effects", Font(-16, FW_NORMAL, 0, "DejaVu Sans"), CF_SCREENFONTS | CF_EFFECTS, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LOGFONT lf = c.lf;
        CFontDialog dlg(&lf, c.flags, nullptr, m_pMain);
        double opened = 0;
        bool effectsShown = false;
        tlv::win::SetModalHook([&](HWND hwnd) {
            auto* fonts = qobject_cast<QFontDialog*>(tlv::win::detail::ToolkitDialogOf(hwnd));
            ASSERT_NE(fonts, nullptr);
            opened = fonts->currentFont().pointSizeF();
            // Visibility is asked relative to the dialog, so the answer does not depend on the
            // dialog itself being on screen.
            for (QCheckBox* box : fonts->findChildren<QCheckBox*>())
                effectsShown |= box->isVisibleTo(fonts);
            for (QCheckBox* box : fonts->findChildren<QCheckBox*>())
                if (!box->isChecked())
                    box->click(); // what the user could tick
            ::SendMessage(hwnd, WM_COMMAND, IDOK, 0);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        // Compares with c.lf because OK has overwritten lf by now. Half a point allows for
        // rounding between pixels and points.
        EXPECT_NEAR(opened, ScreenPoints(c.lf), 0.5);
        EXPECT_EQ(effectsShown, c.effects);
        // Every unchecked box was clicked, hidden ones included, so without CF_EFFECTS neither
        // effect may reach the caller.
        EXPECT_EQ(lf.lfUnderline != 0, c.effects);
        EXPECT_EQ(lf.lfStrikeOut != 0, c.effects);
    }
}

} // namespace
