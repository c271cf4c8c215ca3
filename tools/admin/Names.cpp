// Refusing and escaping control characters in the names telvane-admin is given.
#include "Names.h"

#include "Args.h"
#include "Report.h"

#include <cstdio>

namespace tlv::admin {

bool HasControlChars(const std::string& text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

std::string Printable(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string Quoted(const std::string& text)
{
    std::string out(1, '\'');
    out += Printable(text);
    out += '\'';
    return out;
}

int RefuseControlChars(const std::string& what, const std::string& value)
{
    if (!HasControlChars(value))
        return kExitOk;
    return Fail("the " + what + " " + Quoted(value) + " is not allowed: it holds a control character");
}

} // namespace tlv::admin
