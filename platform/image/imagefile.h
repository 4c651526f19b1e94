// Byte streams the codecs read from and write to: a C file or a memory buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Base stream. Read and Write count whole items like fread/fwrite; Seek takes
// SEEK_SET, SEEK_CUR or SEEK_END and refuses positions before the start.
class CImageFile {
public:
    virtual ~CImageFile() = default;

    virtual bool Close() = 0;
    virtual size_t Read(void* buffer, size_t size, size_t count) = 0;
    virtual size_t Write(const void* buffer, size_t size, size_t count) = 0;
    virtual bool Seek(long offset, int origin) = 0;
    virtual long Tell() = 0;
    virtual long Size() = 0;
    virtual bool Flush() = 0;
    virtual bool Eof() = 0;
    virtual long Error() = 0;

    // One byte; GetC gives EOF (-1) at the end.
    virtual bool PutC(std::uint8_t c);
    virtual long GetC();

    // Little-endian helpers for the codecs; false when the stream ends first.
    bool ReadU16LE(std::uint16_t& v);
    bool ReadU32LE(std::uint32_t& v);
    bool WriteU16LE(std::uint16_t v);
    bool WriteU32LE(std::uint32_t v);
    // Reads exactly size bytes or fails.
    bool ReadExact(void* buffer, size_t size) { return Read(buffer, 1, size) == size; }
    bool WriteExact(const void* buffer, size_t size) { return Write(buffer, 1, size) == size; }
};

// A stream over a C FILE*. A file given to the constructor stays the
// caller's; one opened with Open is closed by Close or the destructor.
class CImageIOFile : public CImageFile {
public:
    explicit CImageIOFile(std::FILE* fp = nullptr) : m_fp(fp), m_owned(false) {}
    ~CImageIOFile() override;
    CImageIOFile(const CImageIOFile&) = delete;
    CImageIOFile& operator=(const CImageIOFile&) = delete;

    bool Open(const char* filename, const char* mode);
    // Opens a regular file to read. Anything else is refused at once, with
    // what it is in reason: a FIFO without a writer would hold the open for
    // good, a device may never end, a folder is no file.
    bool OpenRegular(const char* filename, std::string& reason);
    std::FILE* GetFile() const { return m_fp; }

    bool Close() override;
    size_t Read(void* buffer, size_t size, size_t count) override;
    size_t Write(const void* buffer, size_t size, size_t count) override;
    bool Seek(long offset, int origin) override;
    long Tell() override;
    long Size() override;
    bool Flush() override;
    bool Eof() override;
    long Error() override;
    bool PutC(std::uint8_t c) override;
    long GetC() override;

private:
    std::FILE* m_fp;
    bool m_owned;
};

// A stream over memory: either the caller's buffer of a fixed size (never
// grown or freed here) or, with no buffer, one that grows as it is written
// and that the stream owns until GetBuffer(true) hands it over (free it with
// std::free). Writing past the end of a caller's buffer fails.
class CImageMemFile : public CImageFile {
public:
    explicit CImageMemFile(std::uint8_t* buffer = nullptr, size_t size = 0);
    ~CImageMemFile() override;
    CImageMemFile(const CImageMemFile&) = delete;
    CImageMemFile& operator=(const CImageMemFile&) = delete;

    // Starts an empty growing buffer (drops an owned one).
    bool Open();
    // The data; with detach the caller owns a growing buffer from now on.
    std::uint8_t* GetBuffer(bool detach = true);

    bool Close() override;
    size_t Read(void* buffer, size_t size, size_t count) override;
    size_t Write(const void* buffer, size_t size, size_t count) override;
    bool Seek(long offset, int origin) override;
    long Tell() override { return static_cast<long>(m_pos); }
    long Size() override { return static_cast<long>(m_size); }
    bool Flush() override { return true; }
    bool Eof() override { return m_pos >= m_size; }
    long Error() override { return m_error ? 1 : 0; }
    bool PutC(std::uint8_t c) override { return Write(&c, 1, 1) == 1; }
    long GetC() override;

    // A number no other stream has had, renewed whenever the bytes may change
    // through this stream (written, closed, buffer handed out). While it
    // stays, a decoder may take what it read before as unchanged: a caller's
    // buffer must not be changed behind the stream's back meanwhile.
    std::uint64_t Generation() const { return m_generation; }

private:
    bool Reserve(size_t needed);
    void Renew();

    std::uint8_t* m_buffer;
    size_t m_size;      // bytes of data
    size_t m_capacity;  // bytes allocated (growing buffer) or the caller's size
    size_t m_pos;
    bool m_owned;       // growing buffer that this stream frees
    bool m_fixed;       // the caller's buffer: never grown
    bool m_error;
    std::uint64_t m_generation;
};
