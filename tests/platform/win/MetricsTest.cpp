// Tests of system metrics and the application handles: values agree with the toolkit's screen
// and style, and with the geometry the layer gives windows.
#include "WindowTestSupport.h"

#include <QApplication>
#include <QScreen>

namespace {

// Checks GetSystemMetrics against Qt's primary screen and a few fixed values, then the handles
// that stand for the running program. The second test needs no window: it compares pointers before
// and after EnsureApplication.
TEST(Metrics, AgreeWithTheToolkitAndTheLayersOwnGeometry)
{
    QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Case {
        const char* name;
        int index;
        int expected;
    };
    const Case cases[] = {
        { "screen width", SM_CXSCREEN, screen.width() },
        { "screen height", SM_CYSCREEN, screen.height() },
        { "border", SM_CXBORDER, 1 },
        { "edge", SM_CXEDGE, 2 },
        { "icon", SM_CXICON, 32 },
        { "double-click slack", SM_CXDOUBLECLK, 4 },
        { "unknown index", 9999, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSystemMetrics(c.index), c.expected) << c.name;
    EXPECT_GT(GetSystemMetrics(SM_CXVSCROLL), 0);
    // The thickness has no fixed expected value; it only has to be positive and the same for both
    // bar directions.
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
    EXPECT_GT(GetSystemMetrics(SM_CYCAPTION), 0);
    EXPECT_GT(GetSystemMetrics(SM_CYMENU), 0);
}

TEST(Application, UsesTheExistingApplicationAndHasAnInstance)
{
    // Taken before the call, so a replaced application object would show up as a different
    // pointer.
    QCoreApplication* before = QCoreApplication::instance();
    int argc = 1;
    char name[] = "test";
    // The array ends with a null entry, as main's does, and argc does not count it.
    char* argv[] = { name, nullptr };
    tlv::win::EnsureApplication(argc, argv);
    EXPECT_EQ(QCoreApplication::instance(), before);
    EXPECT_NE(GetModuleHandle(nullptr), nullptr);
    EXPECT_EQ(GetModuleHandle(nullptr), tlv::win::AppInstance());
    EXPECT_EQ(GetModuleHandle("other.dll"), nullptr);
}

} // namespace
