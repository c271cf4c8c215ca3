// Little-endian numbers in byte strings: appending a number of n bytes, and a reader that takes
// numbers and runs of bytes from the front, failing (ok false, zeros and nulls) once a read would
// run past the end, so that a decoder checks once after a series of reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tlv::mapi::detail {

inline void PutLittleEndian(std::string& out, std::uint64_t v, int n)
{
    for (int k = 0; k < n; ++k)
        out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

class LittleEndianReader {
public:
    explicit LittleEndianReader(std::span<const std::uint8_t> in)
        : m_in(in)
    {
    }
    explicit LittleEndianReader(std::string_view in)
        : m_in(reinterpret_cast<const std::uint8_t*>(in.data()), in.size())
    {
    }

    bool ok() const { return m_ok; }
    // True when every byte was read and no read failed.
    bool AtEnd() const { return m_ok && m_pos == m_in.size(); }

    // The next n bytes (at most 8) as a number.
    std::uint64_t Get(int n)
    {
        if (!Has(static_cast<std::size_t>(n)))
            return 0;
        std::uint64_t v = 0;
        for (int k = 0; k < n; ++k)
            v |= static_cast<std::uint64_t>(m_in[m_pos + k]) << (8 * k);
        m_pos += n;
        return v;
    }
    // The next n bytes in place, or null.
    const char* Take(std::size_t n)
    {
        if (!Has(n))
            return nullptr;
        const char* p = reinterpret_cast<const char*>(m_in.data() + m_pos);
        m_pos += n;
        return p;
    }

private:
    bool Has(std::size_t n)
    {
        if (m_ok && m_in.size() - m_pos < n)
            m_ok = false;
        return m_ok;
    }

    std::span<const std::uint8_t> m_in;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

} // namespace tlv::mapi::detail
