// Test main for the high-density window tests: two offscreen screens side by side, the primary one
// with two device pixels per logical pixel and the other with one (screens.json beside this file).
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen:configfile=" TLV_DENSITY_SCREENS, 1);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
