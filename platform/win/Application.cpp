// The toolkit application for the program's main, and the program's instance handle.
#include "win/Application.h"

#include <QApplication>
#include <memory>

HMODULE GetModuleHandle(LPCSTR lpModuleName)
{
    return lpModuleName ? nullptr : tlv::win::AppInstance();
}

namespace tlv::win {

void EnsureApplication(int& argc, char** argv)
{
    static std::unique_ptr<QApplication> owned;
    if (!QCoreApplication::instance())
        owned = std::make_unique<QApplication>(argc, argv);
}

HINSTANCE AppInstance()
{
    // One program, one module: a fixed, recognisable non-null handle.
    return reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(0x400000));
}

} // namespace tlv::win
