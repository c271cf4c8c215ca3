// Names telvane-admin takes from the command line (profiles, mailboxes, display and folder names):
// text with control characters is refused, and names are escaped before they are printed, so a
// name can never write to the terminal what it was not meant to.
#pragma once

#include <string>

namespace tlv::admin {

bool HasControlChars(const std::string& text);
// text with each control character (and DEL) written as \n, \r, \t or \xNN.
std::string Printable(const std::string& text);
// 'text', escaped: the form every message quotes a name in.
std::string Quoted(const std::string& text);
// kExitOk when value has no control characters; else prints "the <what> '<value>' is not allowed:
// it holds a control character" and gives kExitError.
int RefuseControlChars(const std::string& what, const std::string& value);

} // namespace tlv::admin
