// The toolkit application for the program's main, and the program's instance handle.
#include "win/Application.h"

#include <QApplication>
#include <memory>

HMODULE GetModuleHandle(LPCSTR lpModuleName)
{
    return lpModuleName ? nullptr : tlv::win::AppInstance();
}

namespace tlv::win {

namespace {

// The toolkit application this layer made, if it made one (tests and other hosts bring their own).
std::unique_ptr<QApplication>& OwnedApplication()
{
    static std::unique_ptr<QApplication> owned;
    return owned;
}

} // namespace

void EnsureApplication(int& argc, char** argv)
{
    if (!QCoreApplication::instance())
        OwnedApplication() = std::make_unique<QApplication>(argc, argv);
}

void ShutdownApplication()
{
    OwnedApplication().reset();
}

HINSTANCE AppInstance()
{
    // One program, one module: a fixed, recognisable non-null handle.
    return reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(0x400000));
}

} // namespace tlv::win
