// GMime set-up and small conversions shared by the codec, the reports and the transport.
#include "mapi/mime/detail/GMimeSupport.h"

#include <mutex>

namespace tlv::mapi::mime::detail {

void EnsureGMime()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_mime_init();
        // Headers in 8-bit text without encoded words: UTF-8 when they are valid UTF-8, else the
        // Western European charset most such mail is written in.
        static const char* fallback[] = { "UTF-8", "windows-1252", nullptr };
        g_mime_parser_options_set_fallback_charsets(g_mime_parser_options_get_default(), fallback);
        g_mime_parser_options_set_allow_addresses_without_domain(g_mime_parser_options_get_default(), TRUE);
    });
}

long long UnixTimeOf(const FILETIME& ft)
{
    unsigned long long t = (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // 100 ns units since 1601.
    return static_cast<long long>(t / 10000000ULL) - 11644473600LL;
}

FILETIME FileTimeOfUnix(long long secs)
{
    long long since1601 = secs + 11644473600LL;
    if (since1601 < 0)
        since1601 = 0;
    unsigned long long t = static_cast<unsigned long long>(since1601) * 10000000ULL;
    return FILETIME { static_cast<DWORD>(t & 0xFFFFFFFFu), static_cast<DWORD>(t >> 32) };
}

GMimeStream* MemoryStream(const char* pb, size_t cb)
{
    return cb == 0 || !pb ? g_mime_stream_mem_new() : g_mime_stream_mem_new_with_buffer(pb, cb);
}

std::string StreamBytes(GMimeStream* stream)
{
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    if (!bytes)
        return {};
    return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

} // namespace tlv::mapi::mime::detail
