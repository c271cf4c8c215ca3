// Tests of the debug output: the test sink, the standard-error switch, the log file and its rotation.
#include "win/DebugOutput.h"

#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Points the state folder at a fresh scratch folder and restores the default sinks afterwards.
class DebugOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a new folder, so a log left by one test cannot change the exact contents
        // another expects.
        state = ScratchFolder("tlv-debug-");
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
        ::unsetenv("TELVANE_DEBUG");
        // The switch and the sink are global state; they are reset before and after each test so
        // that none inherits them.
        tlv::win::SetDebugToStderr(false);
        tlv::win::SetDebugSink({});
    }
    void TearDown() override
    {
        tlv::win::SetDebugToStderr(false);
        // Test sinks refer to local vectors, so a sink left installed would write into a destroyed
        // one at the next output.
        tlv::win::SetDebugSink({});
        fs::remove_all(state);
    }
    fs::path Log() const { return state / "telvane" / "debug.log"; }
    fs::path state;
};

} // namespace

TEST_F(DebugOutputTest, SinkGetsEachTextAndRestoringGoesBackToTheFile)
{
    std::vector<std::string> lines;
    // The text arrives as a view, so it is copied into a string to outlast the call.
    tlv::win::SetDebugSink([&](std::string_view text) { lines.emplace_back(text); });
    OutputDebugString("first\n");
    OutputDebugString("second line\n");
    // A null text must be ignored: the list below holds two entries, not a third empty one.
    OutputDebugString(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string> { "first\n", "second line\n" }));
    EXPECT_FALSE(fs::exists(Log())) << "an installed sink replaces the file";

    // An empty sink restores the default output, and the call hands back the sink it replaced.
    tlv::win::DebugSink previous = tlv::win::SetDebugSink({});
    EXPECT_TRUE(static_cast<bool>(previous));
    OutputDebugString("to file\n");
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(ReadFile(Log()), "to file\n");
}

TEST_F(DebugOutputTest, FileIsCreatedWithItsFolderAndAppended)
{
    OutputDebugString("a\n");
    // Nothing is added to a text without a line end, so "b" and "c\n" join into the line "bc".
    OutputDebugString("b");
    OutputDebugString("c\n");
    EXPECT_EQ(ReadFile(Log()), "a\nbc\n");
}

TEST_F(DebugOutputTest, StderrBySwitchAndByEnvironment)
{
    tlv::win::SetDebugToStderr(true);
    ::testing::internal::CaptureStderr();
    OutputDebugString("by switch\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "by switch\n");
    // Turned off so that the next part depends on the environment variable alone.
    tlv::win::SetDebugToStderr(false);

    ::setenv("TELVANE_DEBUG", "1", 1);
    ::testing::internal::CaptureStderr();
    OutputDebugString("by environment\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "by environment\n");

    ::setenv("TELVANE_DEBUG", "0", 1);
    ::testing::internal::CaptureStderr();
    // The variable is looked up again for later output: changing "1" to "0" takes effect at once,
    // and "0" counts as off although the variable is set.
    OutputDebugString("back to file\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ::unsetenv("TELVANE_DEBUG");
    // Only the last text is in the file, so output sent to standard error is not written there as
    // well.
    EXPECT_EQ(ReadFile(Log()), "back to file\n");
}

TEST_F(DebugOutputTest, LogRotatesPastItsLimit)
{
    std::string chunk(64 * 1024 - 1, 'x');
    chunk += '\n';
    std::size_t written = 0;
    // Adds 64 KiB chunks while the next one still fits, so the log may reach the limit exactly but
    // not pass it, and no rotation is due yet.
    while (written + chunk.size() <= tlv::win::kDebugLogLimit) {
        OutputDebugString(chunk.c_str());
        written += chunk.size();
    }
    EXPECT_FALSE(fs::exists(fs::path(Log()) += ".1"));
    // These 7 bytes must be what passes the limit, so fewer than 7 may be free after the loop.
    // That holds while the limit is a multiple of 64 KiB; another value could leave room and no
    // rotation would happen.
    OutputDebugString("newest\n");
    EXPECT_EQ(fs::file_size(fs::path(Log()) += ".1"), written);
    EXPECT_EQ(ReadFile(Log()), "newest\n");
    EXPECT_LE(fs::file_size(Log()), tlv::win::kDebugLogLimit);
}

TEST_F(DebugOutputTest, SinkMayWriteDebugOutputItself)
{
    std::vector<std::string> lines;
    // The sink replaces itself while it is running and then writes again. The inner text must
    // reach the new sink, and a non-recursive lock held around the sink call would hang here.
    tlv::win::SetDebugSink([&](std::string_view text) {
        lines.emplace_back(text);
        if (text == "outer\n") {
            tlv::win::SetDebugSink(
                [&](std::string_view inner) { lines.emplace_back("second: " + std::string(inner)); });
            OutputDebugString("inner\n");
        }
    });
    OutputDebugString("outer\n");
    EXPECT_EQ(lines, (std::vector<std::string> { "outer\n", "second: inner\n" }));
}
