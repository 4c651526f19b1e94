// Bounds-checked reading from and appending to byte buffers, little and big endian.
// A read past the end yields zeros and marks the reader as overrun, so decoders
// can read a header in one go and check once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace imagecodec {

// Reads from a buffer it does not own, so the buffer must outlive the reader. Reads never go past
// Size(): a short read gives zeros and sets the overrun flag. Nothing ever clears that flag, so a
// decoder can read a whole header and test Overrun() once.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::size_t Size() const { return m_size; }
    std::size_t Pos() const { return m_pos; }
    std::size_t Left() const { return m_pos < m_size ? m_size - m_pos : 0; }
    bool Overrun() const { return m_overrun; }
    const std::uint8_t* Data() const { return m_data; }
    // Returns the end pointer rather than a pointer past it when nothing is left.
    const std::uint8_t* Here() const { return m_data + (m_pos < m_size ? m_pos : m_size); }

    // Seeking to exactly Size() is allowed and leaves zero bytes left. Seeking further sets
    // overrun and keeps the old position.
    bool Seek(std::size_t pos)
    {
        if (pos > m_size) {
            m_overrun = true;
            return false;
        }
        m_pos = pos;
        return true;
    }
    // An over-long skip calls Seek(m_size + 1) to set overrun without computing m_pos + n, which
    // could wrap for a huge n. The position stays put: with size 10 and position 8, Skip(5)
    // overruns and the position stays 8.
    bool Skip(std::size_t n) { return n <= Left() ? Seek(m_pos + n) : Seek(m_size + 1); }

    std::uint8_t U8()
    {
        if (m_pos >= m_size) {
            m_overrun = true;
            return 0;
        }
        return m_data[m_pos++];
    }
    // The first byte goes into a local so the two U8 calls run in file order. A truncated value
    // keeps the bytes it did read: with only 0x34 left, U16LE returns 0x0034 and sets overrun.
    std::uint16_t U16LE() { const unsigned a = U8(); return std::uint16_t(a | (U8() << 8)); }
    std::uint16_t U16BE() { const unsigned a = U8(); return std::uint16_t((a << 8) | U8()); }
    std::uint32_t U32LE() { const std::uint32_t a = U16LE(); return a | (std::uint32_t(U16LE()) << 16); }
    std::uint32_t U32BE() { const std::uint32_t a = U16BE(); return (a << 16) | U16BE(); }
    // Reinterprets the unsigned value as two's complement, so 0xFFFF reads as -1.
    std::int16_t S16LE() { return std::int16_t(U16LE()); }
    std::int32_t S32LE() { return std::int32_t(U32LE()); }

    // Copies n bytes; false (and nothing copied) when fewer are left.
    bool Read(void* out, std::size_t n)
    {
        // Unlike Skip, a failed Read moves to the end, so every later read also overruns.
        if (n > Left()) {
            m_overrun = true;
            m_pos = m_size;
            return false;
        }
        std::memcpy(out, m_data + m_pos, n);
        m_pos += n;
        return true;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    bool m_overrun = false;
};

// Appends to a vector the caller owns and keeps by reference; the vector must outlive the writer.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : m_out(out) {}

    // Only the low byte of v is kept, so U16LE(0x12345) appends 0x45 then 0x23.
    void U8(unsigned v) { m_out.push_back(std::uint8_t(v)); }
    void U16LE(unsigned v) { U8(v); U8(v >> 8); }
    void U16BE(unsigned v) { U8(v >> 8); U8(v); }
    void U32LE(std::uint32_t v) { U16LE(v & 0xFFFF); U16LE(v >> 16); }
    void U32BE(std::uint32_t v) { U16BE(v >> 16); U16BE(v & 0xFFFF); }
    void Bytes(const void* p, std::size_t n)
    {
        const auto* b = static_cast<const std::uint8_t*>(p);
        m_out.insert(m_out.end(), b, b + n);
    }
    void Text(const char* s) { Bytes(s, std::strlen(s)); }
    void Fill(unsigned v, std::size_t n) { m_out.insert(m_out.end(), n, std::uint8_t(v)); }
    std::size_t Size() const { return m_out.size(); }
    // Overwrites four bytes that were written earlier, such as a length known only after its
    // contents. The bytes from at to at + 3 must already exist, because operator[] does no bounds
    // check.
    void PatchU32LE(std::size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_out[at + i] = std::uint8_t(v >> (8 * i));
    }

private:
    std::vector<std::uint8_t>& m_out;
};

} // namespace imagecodec
