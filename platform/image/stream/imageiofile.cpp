#include "platform/image/imagefile.h"

CImageIOFile::~CImageIOFile()
{
    CImageIOFile::Close();
}

bool CImageIOFile::Open(const char* filename, const char* mode)
{
    Close();
    if (!filename || !mode) return false;
    m_fp = std::fopen(filename, mode);
    m_owned = m_fp != nullptr;
    return m_fp != nullptr;
}

bool CImageIOFile::Close()
{
    bool ok = true;
    if (m_fp && m_owned) ok = std::fclose(m_fp) == 0;
    m_fp = nullptr;
    m_owned = false;
    return ok;
}

size_t CImageIOFile::Read(void* buffer, size_t size, size_t count)
{
    return m_fp && buffer ? std::fread(buffer, size, count, m_fp) : 0;
}

size_t CImageIOFile::Write(const void* buffer, size_t size, size_t count)
{
    return m_fp && buffer ? std::fwrite(buffer, size, count, m_fp) : 0;
}

bool CImageIOFile::Seek(long offset, int origin)
{
    return m_fp && std::fseek(m_fp, offset, origin) == 0;
}

long CImageIOFile::Tell()
{
    return m_fp ? std::ftell(m_fp) : -1;
}

long CImageIOFile::Size()
{
    if (!m_fp) return -1;
    const long pos = std::ftell(m_fp);
    if (pos < 0 || std::fseek(m_fp, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(m_fp);
    std::fseek(m_fp, pos, SEEK_SET);
    return size;
}

bool CImageIOFile::Flush()
{
    return m_fp && std::fflush(m_fp) == 0;
}

bool CImageIOFile::Eof()
{
    return !m_fp || std::feof(m_fp) != 0;
}

long CImageIOFile::Error()
{
    return !m_fp || std::ferror(m_fp) != 0 ? 1 : 0;
}

bool CImageIOFile::PutC(std::uint8_t c)
{
    return m_fp && std::fputc(c, m_fp) != EOF;
}

long CImageIOFile::GetC()
{
    return m_fp ? std::fgetc(m_fp) : EOF;
}
