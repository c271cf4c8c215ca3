// The IMAP store's own properties on the messages of its cache. They travel with a copy the store
// makes, so the worker can tell where on the server a copy came from and whether it holds only a
// header.
#pragma once

#include "mapi/PropTags.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

// Where on the server the message was when the worker last placed it: account, folder row,
// UIDVALIDITY and uid (see SServerOrigin).
#define PR_TLV_IMAP_ORIGIN PROP_TAG(PT_STRING8, 0x6740)
// Present and true while only the message's header is in the cache.
#define PR_TLV_IMAP_HEADER_ONLY PROP_TAG(PT_BOOLEAN, 0x6741)

namespace tlv::mapi::imap {

struct SServerOrigin {
    std::string account; // user@host of the store's server
    std::int64_t folder = 0; // the folder's row in the cache
    std::uint32_t uidValidity = 0, uid = 0;

    std::string Text() const
    {
        return std::to_string(folder) + " " + std::to_string(uidValidity) + " " + std::to_string(uid) + " "
            + account;
    }
    static std::optional<SServerOrigin> Parse(const std::string& text)
    {
        SServerOrigin o;
        unsigned long long folder = 0, validity = 0, uid = 0;
        int used = 0;
        if (std::sscanf(text.c_str(), "%llu %llu %llu %n", &folder, &validity, &uid, &used) != 3 || used <= 0
            || validity > UINT32_MAX || uid > UINT32_MAX || !folder || !uid)
            return std::nullopt;
        o.folder = static_cast<std::int64_t>(folder);
        o.uidValidity = static_cast<std::uint32_t>(validity);
        o.uid = static_cast<std::uint32_t>(uid);
        o.account = text.substr(static_cast<size_t>(used));
        return o;
    }
};

} // namespace tlv::mapi::imap
