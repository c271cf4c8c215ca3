// Helpers shared by the messaging subsystem's tests: property value builders, a recording advise
// sink, a row source that counts its reads, and a scratch configuration folder per test.
#pragma once

#include "mapi/Provider.h"
#include "platform/mapi/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace mapitest {

inline SPropValue Long(ULONG tag, LONG v)
{
    SPropValue p {};
    p.ulPropTag = tag;
    p.Value.l = v;
    return p;
}

inline SPropValue Str(ULONG tag, const char* s)
{
    SPropValue p {};
    p.ulPropTag = tag;
    p.Value.lpszA = const_cast<LPSTR>(s);
    return p;
}

inline SPropValue Bool(ULONG tag, bool b)
{
    SPropValue p {};
    p.ulPropTag = tag;
    p.Value.b = b;
    return p;
}

inline SPropValue Bin(ULONG tag, const void* pb, ULONG cb)
{
    SPropValue p {};
    p.ulPropTag = tag;
    p.Value.bin = { cb, static_cast<LPBYTE>(const_cast<void*>(pb)) };
    return p;
}

// A one-tag-or-more SPropTagArray in a vector, usable as LPSPropTagArray.
class Tags {
public:
    Tags(std::initializer_list<ULONG> tags)
        : m_words(1 + tags.size())
    {
        m_words[0] = static_cast<ULONG>(tags.size());
        std::copy(tags.begin(), tags.end(), m_words.begin() + 1);
    }
    LPSPropTagArray get() { return reinterpret_cast<LPSPropTagArray>(m_words.data()); }

private:
    std::vector<ULONG> m_words;
};

// Records every notification it is given, with its table event and the row's first value.
class RecordingSink : public IMAPIAdviseSink {
public:
    struct Event {
        ULONG ulEventType;
        ULONG ulTableEvent;
        std::vector<BYTE> instanceKey;
    };
    std::vector<Event> events;
    ULONG cRef = 1;

    STDMETHODIMP QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++cRef; }
    STDMETHODIMP_(ULONG) Release() override { return --cRef; }
    STDMETHODIMP_(ULONG) OnNotify(ULONG cNotif, LPNOTIFICATION lpNotifications) override
    {
        for (ULONG i = 0; i < cNotif; ++i) {
            const NOTIFICATION& n = lpNotifications[i];
            Event e { n.ulEventType, 0, {} };
            if (n.ulEventType == fnevTableModified) {
                e.ulTableEvent = n.info.tab.ulTableEvent;
                if (n.info.tab.propIndex.ulPropTag == PR_INSTANCE_KEY)
                    e.instanceKey.assign(n.info.tab.propIndex.Value.bin.lpb,
                        n.info.tab.propIndex.Value.bin.lpb + n.info.tab.propIndex.Value.bin.cb);
            }
            events.push_back(e);
        }
        return 0;
    }
};

// A memory row source that counts the rows it is asked to read.
class CountingSource : public tlv::mapi::MemoryRowSource {
public:
    using MemoryRowSource::MemoryRowSource;
    size_t reads = 0;
    HRESULT GetRowProps(
        tlv::mapi::RowKey key, const SPropTagArray& cols, LPVOID lpParent, LPSPropValue lpProps) override
    {
        ++reads;
        return MemoryRowSource::GetRowProps(key, cols, lpParent, lpProps);
    }
};

// Points XDG_CONFIG_HOME and XDG_DATA_HOME at a fresh folder of its own for one test, so tests
// running side by side never share profiles.ini.
class ScratchConfig {
public:
    ScratchConfig()
    {
        m_dir = MakeScratchFolder("mapi-tests", "-" + std::to_string(::getpid())).string();
        setenv("XDG_CONFIG_HOME", (m_dir + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_dir + "/data").c_str(), 1);
    }
    ~ScratchConfig() { std::filesystem::remove_all(m_dir); }
    const std::string& Dir() const { return m_dir; }

private:
    std::string m_dir;
};

} // namespace mapitest
