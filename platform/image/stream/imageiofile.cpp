/*
 * CImageIOFile wraps a C stdio FILE*. Open passes any mode to fopen. OpenRegular opens read-only,
 * refuses anything that is not a regular file and explains why in reason. m_owned decides whether
 * Close calls fclose, and the destructor calls Close. The other methods forward to stdio and
 * return a failure value when no file is open.
 */
#include "platform/image/imagefile.h"

#include "platform/base/filekind.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string NotAFile(mode_t mode)
{
    return std::string(FileKindName(mode)) + ", not a regular file";
}

}  // namespace

CImageIOFile::~CImageIOFile()
{
    // The call is qualified so that the destructor runs this class's Close rather than an
    // override.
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

bool CImageIOFile::OpenRegular(const char* filename, std::string& reason)
{
    Close();
    if (!filename) {
        reason = std::strerror(EINVAL);
        return false;
    }
    // Without O_NONBLOCK a FIFO's open waits for a writer.
    const int fd = open(filename, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd < 0) {
        const int err = errno;
        // A socket cannot be opened at all: name it rather than its errno.
        reason = stat(filename, &st) == 0 && !S_ISREG(st.st_mode) ? NotAFile(st.st_mode) : std::strerror(err);
        return false;
    }
    // Checked on what was opened, so a name swapped meanwhile is caught too.
    if (fstat(fd, &st) != 0) reason = std::strerror(errno);
    else if (!S_ISREG(st.st_mode)) reason = NotAFile(st.st_mode);
    else {
        // A regular file reads alike either way; the flag only served the open.
        const int flags = fcntl(fd, F_GETFL);
        if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        m_fp = fdopen(fd, "rb");
        if (!m_fp) reason = std::strerror(errno);
    }
    // The descriptor is closed here only when fdopen did not take it over. After fdopen succeeds,
    // the FILE owns the descriptor and fclose in Close releases it.
    if (!m_fp) {
        close(fd);
        return false;
    }
    m_owned = true;
    return true;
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

// Finds the size by seeking to the end and then back to the saved position. It returns -1 when the
// position is unknown or the seek to the end fails.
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
    // A closed file reads as at its end, so read loops stop.
    return !m_fp || std::feof(m_fp) != 0;
}

long CImageIOFile::Error()
{
    // Answers 1 both when no file is open and when the stream's error flag is set.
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
