// Test helper: collects everything written to the debug output while it lives.
#pragma once

#include "win/DebugOutput.h"

#include <string>

class DebugCapture {
public:
    DebugCapture()
    {
        m_previous = tlv::win::SetDebugSink([this](std::string_view text) { m_text += text; });
    }
    ~DebugCapture() { tlv::win::SetDebugSink(m_previous); }
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    const std::string& Text() const { return m_text; }
    void Clear() { m_text.clear(); }

private:
    std::string m_text;
    tlv::win::DebugSink m_previous;
};
