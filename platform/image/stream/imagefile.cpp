/*
 * Byte-level helpers for CImageFile built on its Read, Write, ReadExact and WriteExact. Multi-byte
 * values go low byte first (little-endian).
 */
#include "platform/image/imagefile.h"

bool CImageFile::PutC(std::uint8_t c)
{
    return Write(&c, 1, 1) == 1;
}

long CImageFile::GetC()
{
    std::uint8_t c = 0;
    // A byte comes back as 0 to 255, so EOF stays distinct from 0xFF.
    return Read(&c, 1, 1) == 1 ? c : EOF;
}

bool CImageFile::ReadU16LE(std::uint16_t& v)
{
    std::uint8_t b[2];
    if (!ReadExact(b, 2)) return false;
    v = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool CImageFile::ReadU32LE(std::uint32_t& v)
{
    std::uint8_t b[4];
    if (!ReadExact(b, 4)) return false;
    // The top byte is widened before the 24-bit shift so it never shifts into an int's sign bit.
    v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return true;
}

bool CImageFile::WriteU16LE(std::uint16_t v)
{
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    return WriteExact(b, 2);
}

bool CImageFile::WriteU32LE(std::uint32_t v)
{
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    return WriteExact(b, 4);
}
