// Tests of the help window on a small guide in a scratch folder: one window, reused and only
// hidden by its close box; a missing page; links the user clicks, followed inside the guide and
// refused (and named) outside it and to a network; Back, Forward and Contents; resources only
// from the guide's folder.
#include "HelpWindowTestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Builds a small guide on disk, with a page and an image just outside its folder, and drives the
// help window through HtmlHelp calls, HVM_ messages and simulated clicks. Each step is judged by
// the source, title or status the window then reports, or by what its browser agrees to load.
// SetUp writes the files before it resolves m_index and m_page, the paths that reported sources
// are compared with. The window outlives the call that opened it, so TearDown closes it before
// deleting the folder and the next test starts without one.
class HtmlHelpTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's folder;
        // the removal below clears leftovers under the same name.
        m_base = fs::temp_directory_path() / ("tlv-htmlhelp-" + std::to_string(::getpid()));
        fs::remove_all(m_base);
        m_guide = m_base / "guide";
        fs::create_directories(m_guide);
        // Each link serves one case of the clicked links test, and the two images serve the image
        // test. No file missing.html is ever written.
        Write(m_guide / "index.html",
            "<html><head><title>Guide: Contents</title></head><body><h1>Contents</h1>"
            "<p><a href=\"page.html\">Plain page</a></p>"
            "<p><a href=\"page.html#part\">Second part</a></p>"
            "<p><a href=\"http://example.org/x.html\">On the web</a></p>"
            "<p><a href=\"../outside.html\">Beside the guide</a></p>"
            "<p><a href=\"missing.html\">Not written</a></p>"
            "<p><img src=\"pic.png\"><img src=\"../outside.png\"></p></body></html>");
        Write(m_guide / "page.html",
            "<html><head><title>Guide: Page</title></head><body><h1>Page</h1>"
            "<p><a href=\"index.html\">Back to contents</a></p><h2 id=\"part\">Part</h2></body></html>");
        // This page really exists, so a refusal to follow the link to it comes from its place and
        // not from a missing file.
        Write(m_base / "outside.html", "<html><body>outside</body></html>");
        // A tiny valid PNG, inside and beside the guide.
        static const unsigned char png[] = { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00,
            0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00,
            0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C,
            0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99, 0x3D, 0x1D, 0x00,
            0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82 };
        // The same bytes go to both places, so only the location can explain a different result.
        for (const fs::path& p : { m_guide / "pic.png", m_base / "outside.png" })
            std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof(png));
        // canonical needs an existing file, hence its place after the writes. It also resolves
        // symbolic links, such as a temporary folder reached through one, which could otherwise
        // make equal pages compare as different strings.
        m_index = fs::canonical(m_guide / "index.html").string();
        m_page = fs::canonical(m_guide / "page.html").string();
    }
    void TearDown() override
    {
        ::HtmlHelp(nullptr, nullptr, HH_CLOSE_ALL, 0);
        fs::remove_all(m_base);
    }
    // The temporary stream is closed at the end of the statement, so the file is complete on
    // return. The folder must already exist.
    static void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
    static std::string Title(HWND h)
    {
        char sz[256] = {};
        ::GetWindowText(h, sz, sizeof(sz));
        return sz;
    }

    fs::path m_base;
    fs::path m_guide;
    std::string m_index;
    std::string m_page;
};

TEST_F(HtmlHelpTest, OneWindowShowsEachPageAndIsReusedAfterItsCloseBox)
{
    HWND h = ::HtmlHelp(nullptr, m_index.c_str(), HH_DISPLAY_TOPIC, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(::IsWindowVisible(h));
    EXPECT_EQ(HelpSource(h), m_index);
    EXPECT_EQ(Title(h), "Guide: Contents");

    // The same handle comes back, now on another page. The fragment is part of the reported source
    // but does not show in the title.
    EXPECT_EQ(::HtmlHelp(nullptr, (m_page + "#part").c_str(), HH_DISPLAY_TOPIC, 0), h);
    EXPECT_EQ(HelpSource(h), m_page + "#part");
    EXPECT_EQ(Title(h), "Guide: Page");

    ::SendMessage(h, WM_CLOSE, 0, 0);
    // The close box only hides the window: the handle stays valid, and the next topic shows the
    // same window again. HH_CLOSE_ALL at the end is what destroys it.
    ASSERT_TRUE(::IsWindow(h));
    EXPECT_FALSE(::IsWindowVisible(h));
    EXPECT_EQ(::HtmlHelp(nullptr, m_index.c_str(), HH_DISPLAY_TOPIC, 0), h);
    EXPECT_TRUE(::IsWindowVisible(h));
    EXPECT_EQ(HelpSource(h), m_index);

    ::HtmlHelp(nullptr, nullptr, HH_CLOSE_ALL, 0);
    EXPECT_FALSE(::IsWindow(h));
}

TEST_F(HtmlHelpTest, AMissingPageMakesNoWindowAndLeavesTheShownOneAlone)
{
    ::SetLastError(0);
    EXPECT_EQ(::HtmlHelp(nullptr, (m_base / "nowhere" / "index.html").c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
    // The error was set to 0 before the call, so this code can only come from the failed display.
    EXPECT_EQ(::GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // A null return alone would not reveal a window created and left behind, so the top-level
    // windows are searched by class name.
    for (HWND top : tlv::win::detail::TopLevelWindows()) {
        char sz[64] = {};
        ::GetClassName(top, sz, sizeof(sz));
        EXPECT_STRNE(sz, HELPVIEWER_CLASS);
    }

    // Now the same failure with a window open: the call returns null, yet the window keeps its
    // page.
    HWND h = ::HtmlHelp(nullptr, m_page.c_str(), HH_DISPLAY_TOPIC, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(::HtmlHelp(nullptr, (m_guide / "missing.html").c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
    EXPECT_EQ(HelpSource(h), m_page);
}

TEST_F(HtmlHelpTest, ClickedLinksAreFollowedOnlyInsideTheGuide)
{
    struct Case {
        const char* link;
        std::string expected; // the page shown afterwards
        const char* status; // what the status line names, for a refused link
    };
    // A refused link leaves the contents page in place, so its expected source is m_index. An
    // empty status marks a link that is followed.
    const Case cases[] = {
        { "Plain page", m_page, "" },
        { "Second part", m_page + "#part", "" },
        { "On the web", m_index, "http://example.org/x.html" },
        { "Beside the guide", m_index, "outside.html" },
        { "Not written", m_index, "missing.html" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // Every round starts from the contents page again, because a followed link leaves the
        // window on another page, where the next link's words may not be found.
        HWND h = ::HtmlHelp(nullptr, m_index.c_str(), HH_DISPLAY_TOPIC, 0);
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(ClickText(h, c.link));
        EXPECT_EQ(HelpSource(h), c.expected);
        if (*c.status) {
            EXPECT_NE(HelpStatus(h).find(c.status), std::string::npos) << HelpStatus(h);
            // An unwritten page inside the folder is refused with the same words as a target
            // outside it.
            EXPECT_NE(HelpStatus(h).find("not part of this guide"), std::string::npos);
        }
    }
}

TEST_F(HtmlHelpTest, BackForwardAndContents)
{
    HWND h = ::HtmlHelp(nullptr, m_page.c_str(), HH_DISPLAY_TOPIC, 0);
    ASSERT_NE(h, nullptr);
    // The first page shown has nothing before it, so going back reports failure.
    EXPECT_FALSE(::SendMessage(h, HVM_BACK, 0, 0));
    // Contents leads to index.html although the window was opened on page.html, and it counts as a
    // step in the history. With the click below the history is page, index, page#part; two steps
    // back reach page, and one forward returns to index.
    EXPECT_TRUE(::SendMessage(h, HVM_HOME, 0, 0));
    EXPECT_EQ(HelpSource(h), m_index);
    ASSERT_TRUE(ClickText(h, "Second part"));
    EXPECT_EQ(HelpSource(h), m_page + "#part");
    EXPECT_TRUE(::SendMessage(h, HVM_BACK, 0, 0));
    EXPECT_EQ(HelpSource(h), m_index);
    EXPECT_TRUE(::SendMessage(h, HVM_BACK, 0, 0));
    EXPECT_EQ(HelpSource(h), m_page);
    EXPECT_TRUE(::SendMessage(h, HVM_FORWARD, 0, 0));
    EXPECT_EQ(HelpSource(h), m_index);
}

TEST_F(HtmlHelpTest, ImagesComeOnlyFromTheGuidesFolder)
{
    HWND h = ::HtmlHelp(nullptr, m_index.c_str(), HH_DISPLAY_TOPIC, 0);
    QTextBrowser* browser = HelpBrowser(h);
    ASSERT_NE(browser, nullptr);
    // Asks the browser directly, as laying out a page would: a valid result means that image data
    // was handed over, an invalid one that it was refused. The file outside.png exists, so its
    // refusal is due to where it lies.
    EXPECT_TRUE(browser->loadResource(QTextDocument::ImageResource, QUrl("pic.png")).isValid());
    EXPECT_FALSE(browser->loadResource(QTextDocument::ImageResource, QUrl("../outside.png")).isValid());
    EXPECT_FALSE(
        browser->loadResource(QTextDocument::ImageResource, QUrl("http://example.org/pic.png")).isValid());
}

} // namespace
