// The telvane executable: everything it does is in the program's libraries.
#include "app/STARTUP.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    int nExitCode = TelvaneMain(argc, argv);
    // Shut-down has released and saved everything by now. FIXME: the windowing layer keeps the
    // toolkit application in a static object whose destructor runs after the layer's own statics
    // are gone and crashes; until the layer tears it down in order, the process ends here without
    // running static destructors.
    std::fflush(nullptr);
    std::_Exit(nExitCode);
}
