// A program that leaks allocations of its own on purpose. The sanitizer build runs it with the
// suite's leak suppressions and expects the leak to be reported, so the suppressions never hide
// the project's code.
#include <cstdio>
#include <cstring>

namespace {

// Out of line, so no copy of the pointer stays in main's frame for the leak checker to find.
__attribute__((noinline)) void Leak()
{
    for (int i = 0; i < 16; ++i) {
        char* p = new char[256];
        std::memset(p, i, 256);
    }
}

} // namespace

int main()
{
    Leak();
    std::puts("leaked 16 blocks of 256 bytes");
    return 0;
}
