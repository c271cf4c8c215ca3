// Ownership of GMime and GLib objects for the Internet mail providers: GMime initialised once per
// process, references released by RAII, and the conversions between FILETIME and GDateTime.
#pragma once

#include "mapi/MapiTypes.h"
#include "ole/NonCopyable.h"

#include <gmime/gmime.h>

#include <string>

namespace tlv::mapi::mime::detail {

// Initialises GMime once, from any thread.
void EnsureGMime();

// A GObject reference released at scope end.
template<typename T> class GRef {
public:
    GRef() = default;
    explicit GRef(T* p)
        : m_p(p)
    {
    }
    ~GRef() { Reset(); }
    GRef(const GRef&) = delete;
    GRef& operator=(const GRef&) = delete;
    GRef(GRef&& o) noexcept
        : m_p(o.m_p)
    {
        o.m_p = nullptr;
    }
    GRef& operator=(GRef&& o) noexcept
    {
        if (this != &o) {
            Reset();
            m_p = o.m_p;
            o.m_p = nullptr;
        }
        return *this;
    }
    void Reset(T* p = nullptr)
    {
        if (m_p)
            g_object_unref(m_p);
        m_p = p;
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

// A g_malloc'ed string released at scope end; empty text for null.
class GText : private tlv::NonCopyable {
public:
    explicit GText(char* p)
        : m_p(p)
    {
    }
    ~GText() { g_free(m_p); }
    std::string str() const { return m_p ? std::string(m_p) : std::string(); }
    const char* get() const { return m_p; }

private:
    char* m_p;
};

struct GDateTimeDeleter {
    void operator()(GDateTime* p) const { g_date_time_unref(p); }
};

// Seconds since 1970 of a FILETIME, and back.
long long UnixTimeOf(const FILETIME& ft);
FILETIME FileTimeOfUnix(long long secs);

// A new memory stream holding a copy of the bytes (which may be none).
GMimeStream* MemoryStream(const char* pb, size_t cb);
// The bytes a memory stream holds.
std::string StreamBytes(GMimeStream* stream);

} // namespace tlv::mapi::mime::detail
