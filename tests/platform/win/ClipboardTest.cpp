// Tests of the text clipboard and the global memory blocks it exchanges: a round trip through the
// system's clipboard with line-end conversion, the open/close rules, and handle checks.
#include "WindowTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cstring>

namespace {

// Makes a movable block that holds the text and its terminator, hence the + 1. The caller owns the
// block until SetClipboardData accepts it.
HGLOBAL TextBlock(const char* text)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
    std::memcpy(GlobalLock(h), text, std::strlen(text) + 1);
    GlobalUnlock(h);
    return h;
}

std::string Read(UINT format)
{
    HANDLE h = GetClipboardData(format);
    if (!h)
        return "<none>";
    std::string text(static_cast<const char*>(GlobalLock(h)));
    GlobalUnlock(h);
    return text;
}

TEST(ClipboardTest, TextMakesTheRoundTripThroughTheSystemClipboard)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    HGLOBAL block = TextBlock("first line\r\nzweite Zeile \xC3\xA4");
    // Success returns the same handle and passes ownership to the clipboard, so the test must not
    // free block.
    EXPECT_EQ(SetClipboardData(CF_TEXT, block), block);
    EXPECT_TRUE(CloseClipboard());

    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "first line\nzweite Zeile \xC3\xA4");
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    // One format was set, yet two are counted; further down the same text can be read as
    // CF_OEMTEXT as well.
    EXPECT_EQ(CountClipboardFormats(), 2);
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr); // not open

    // Text set through Qt plays the other program's part: its bare \n must come back as \r\n, the
    // reverse of the conversion checked above.
    QGuiApplication::clipboard()->setText("from\nanother program");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(Read(CF_TEXT), "from\r\nanother program");
    EXPECT_EQ(Read(CF_OEMTEXT), "from\r\nanother program");
    EXPECT_EQ(Read(CF_BITMAP), "<none>");
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(Read(CF_TEXT), "<none>");
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
}

TEST(ClipboardTest, OnlyTheOpenerUsesTheClipboardUntilItIsClosed)
{
    RegisterRecordingClass("TestWnd");
    HWND a = CreateWindow("TestWnd", "a", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND b = CreateWindow("TestWnd", "b", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(OpenClipboard(a));
    EXPECT_FALSE(OpenClipboard(b));
    EXPECT_EQ(GetOpenClipboardWindow(), a);
    EXPECT_TRUE(EmptyClipboard());
    // Ownership comes from EmptyClipboard, which assigns it to the window that opened the
    // clipboard.
    EXPECT_EQ(GetClipboardOwner(), a);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(EmptyClipboard()); // closed
    // A refused SetClipboardData does not take the block, so the test frees it; null from
    // GlobalFree means success.
    HGLOBAL refused = TextBlock("x");
    EXPECT_EQ(SetClipboardData(CF_TEXT, refused), nullptr);
    EXPECT_EQ(GlobalFree(refused), nullptr); // still the caller's
    EXPECT_TRUE(OpenClipboard(b));
    EXPECT_TRUE(CloseClipboard());
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST(GlobalMemoryTest, BlocksKeepTheirSizeAndRefuseStaleHandles)
{
    HGLOBAL h = GlobalAlloc(GHND, 5);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 5u);
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::memcmp(p, "\0\0\0\0\0", 5), 0);
    EXPECT_TRUE(GlobalLock(h) != nullptr);
    // Two locks are held. The first unlock returns nonzero because one is left; the second returns
    // zero because the count reached zero, which is not a failure.
    EXPECT_TRUE(GlobalUnlock(h)); // one lock remains
    EXPECT_FALSE(GlobalUnlock(h));
    p[0] = 42;
    // Growing from 5 to 9 bytes must keep both the handle and the old contents, here the 42 in the
    // first byte.
    ASSERT_EQ(GlobalReAlloc(h, 9, GMEM_MOVEABLE), h);
    EXPECT_EQ(GlobalSize(h), 9u);
    EXPECT_EQ(static_cast<BYTE*>(GlobalLock(h))[0], 42);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), nullptr);
    // GlobalFree reports failure by returning the handle it was given, so a second free gives h
    // instead of null.
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalSize(nullptr), 0u);
}

} // namespace
