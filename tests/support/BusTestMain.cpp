// Test main for the tests of desktop notices: starts a session bus with the stand-in notification
// service (SessionBus.h) before the toolkit, then runs the tests on the offscreen platform. A bus
// that cannot be started fails the run, unless TELVANE_SKIP_BUS_TESTS=1.
#include "support/SessionBus.h"

#include <QApplication>

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    bustest::CSessionBus bus(TLV_NOTIFY_STUB_PATH);
    if (!testing::GTEST_FLAG(list_tests) && !bustest::CSessionBus::Skipped()) {
        std::string strError = bus.Start();
        if (!strError.empty()) {
            std::fprintf(stderr, "session bus: %s\n", strError.c_str());
            return 1;
        }
    }
    QApplication app(argc, argv);
    int rc = RUN_ALL_TESTS();
    bus.Stop();
    return rc;
}
