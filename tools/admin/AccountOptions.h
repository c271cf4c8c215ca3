// The Internet mail account options of telvane-admin profile create and profile set: address,
// servers, security and user as profile settings, and the password, read from a file or standard
// input and handed to the secret store, never written to a file or shown.
#pragma once

#include "Args.h"

#include <map>
#include <string>
#include <vector>

namespace tlv::admin {

// --address, --smtp, --imap, --user, --security, --ca-file, --password-file, --password-stdin.
std::vector<OptionInfo> AccountOptions();
// Whether any account option was given.
bool HasAccountOptions(const ParsedArgs& args);

// Changes settings as the options say and checks the account they give (fNew: an account is being
// made, so --address and --smtp are required). out password, fPassword: the password given, if
// any. Returns kExitOk, or the status of the error it printed.
int ApplyAccountOptions(const ParsedArgs& args, bool fNew, std::map<std::string, std::string>& settings,
    std::string& password, bool& fPassword);

// Hands the password to the secret store and says where it went, as a line for the output.
std::string KeepPassword(const std::string& profile, const std::string& address, const std::string& password);

} // namespace tlv::admin
