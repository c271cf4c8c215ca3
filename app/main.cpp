// The telvane executable: everything it does is in the program's libraries.
#include "app/STARTUP.h"

int main(int argc, char** argv)
{
    return TelvaneMain(argc, argv);
}
