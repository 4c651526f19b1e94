/*
 * CImageMemFile is a stream over a byte buffer in memory. Built over a caller's buffer, it is
 * fixed: reads and overwrites stay within that size and it never grows. Open drops the buffer and
 * switches to an owned one that grows through realloc in Reserve. Each change to the contents or
 * the buffer gives m_generation a fresh number through Renew, so a holder can tell whether the
 * data changed since it last looked.
 */
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/image/imagefile.h"

CImageMemFile::CImageMemFile(std::uint8_t* buffer, size_t size)
    : m_buffer(buffer), m_size(buffer ? size : 0), m_capacity(buffer ? size : 0), m_pos(0), m_owned(false),
      m_fixed(buffer != nullptr), m_error(false), m_generation(0)
{
    Renew();
}

void CImageMemFile::Renew()
{
    // The counter is shared by every instance, so two files never hold the same generation.
    static std::atomic<std::uint64_t> s_last{0};
    m_generation = ++s_last;
}

CImageMemFile::~CImageMemFile()
{
    CImageMemFile::Close();
}

bool CImageMemFile::Open()
{
    Close();
    m_fixed = false;
    return true;
}

bool CImageMemFile::Close()
{
    if (m_owned) std::free(m_buffer);
    m_buffer = nullptr;
    m_size = m_capacity = m_pos = 0;
    m_owned = false;
    m_error = false;
    Renew();
    return true;
}

// With detach set, the caller takes the buffer and must free it; Close then only forgets the
// pointer.
std::uint8_t* CImageMemFile::GetBuffer(bool detach)
{
    if (detach) m_owned = false;
    Renew();
    return m_buffer;
}

size_t CImageMemFile::Read(void* buffer, size_t size, size_t count)
{
    if (!buffer || size == 0 || count == 0 || m_pos >= m_size) return 0;
    // Only whole items are copied: with 10 bytes left and an item size of 4, two items (8 bytes)
    // are read and the position moves by 8.
    const size_t available = (m_size - m_pos) / size;
    const size_t items = count < available ? count : available;
    std::memcpy(buffer, m_buffer + m_pos, items * size);
    m_pos += items * size;
    return items;
}

bool CImageMemFile::Reserve(size_t needed)
{
    if (needed <= m_capacity) return true;
    // A fixed buffer, or one that is borrowed and not owned, is never grown.
    if (m_fixed || (!m_owned && m_buffer)) return false;
    // Capacity doubles from 4096, so needing 10000 bytes allocates 16384.
    size_t capacity = m_capacity ? m_capacity : 4096;
    while (capacity < needed) {
        if (capacity > std::numeric_limits<size_t>::max() / 2) return false;
        capacity *= 2;
    }
    auto* grown = static_cast<std::uint8_t*>(std::realloc(m_buffer, capacity));
    if (!grown) return false;
    m_buffer = grown;
    m_capacity = capacity;
    m_owned = true;
    return true;
}

size_t CImageMemFile::Write(const void* buffer, size_t size, size_t count)
{
    if (!buffer || size == 0 || count == 0) return 0;
    // Rejects a write whose end would pass the largest size_t, before size * count is formed.
    if (count > (std::numeric_limits<size_t>::max() - m_pos) / size) {
        m_error = true;
        return 0;
    }
    const size_t bytes = size * count;
    if (!Reserve(m_pos + bytes)) {
        m_error = true;
        return 0;
    }
    Renew();
    // A seek past the end leaves a gap, which is zero-filled so it reads back as zeros.
    if (m_pos > m_size) std::memset(m_buffer + m_size, 0, m_pos - m_size);
    std::memcpy(m_buffer + m_pos, buffer, bytes);
    m_pos += bytes;
    if (m_pos > m_size) m_size = m_pos;
    return count;
}

bool CImageMemFile::Seek(long offset, int origin)
{
    long base = 0;
    if (origin == SEEK_CUR) base = static_cast<long>(m_pos);
    else if (origin == SEEK_END) base = static_cast<long>(m_size);
    else if (origin != SEEK_SET) return false;
    const long target = base + offset;
    // A seek past the end is allowed; only a negative position is refused.
    if (target < 0) return false;
    m_pos = static_cast<size_t>(target);
    return true;
}

long CImageMemFile::GetC()
{
    if (m_pos >= m_size) return EOF;
    return m_buffer[m_pos++];
}
