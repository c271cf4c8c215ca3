// libFuzzer target for the resource compiler: any script text must compile or fail with one
// "file:line: message" error, and every dialog it compiles must read back item by item to its end.
#include "Compiler.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// Walks a compiled dialog the way the page loader does; false on an overrun or trailing bytes.
bool DialogReadsBack(const std::vector<std::uint8_t>& b)
{
    std::size_t pos = 0;
    bool ok = true;
    auto word = [&]() -> unsigned {
        if (pos + 2 > b.size()) {
            ok = false;
            return 0;
        }
        unsigned w = b[pos] | b[pos + 1] << 8;
        pos += 2;
        return w;
    };
    auto string = [&] {
        while (ok && word() != 0) { }
    };
    unsigned style = word() | word() << 16;
    word(), word();
    unsigned count = word();
    for (int i = 0; i < 4; ++i)
        word();
    if (pos + 2 <= b.size() && (b[pos] == 0xFF))
        word(), word();
    else
        string();
    string();
    string();
    if (style & 0x40)
        word(), string();
    for (unsigned i = 0; i < count && ok; ++i) {
        pos = (pos + 3) & ~std::size_t(3);
        for (int k = 0; k < 9; ++k)
            word();
        if (pos + 2 <= b.size() && b[pos] == 0xFF)
            word(), word();
        else
            string();
        string();
        pos += 2 * (word() & 0xFF);
    }
    return ok && pos == b.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // Images and includes resolve against a folder that does not exist, so only the text matters.
    tlv::rc::CompileResult result = tlv::rc::CompileText(text, "t.rc", "/nonexistent-rc-fuzz");
    if (!result.ok()) {
        Check(result.error.rfind("t.rc:", 0) == 0);
        Check(result.resources.empty());
        return 0;
    }
    for (const tlv::rc::Resource& r : result.resources)
        if (r.type == 5)
            Check(DialogReadsBack(r.data));
    tlv::rc::ListResources(result.resources);
    return 0;
}
