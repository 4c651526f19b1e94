// Reading and writing pictures through the codec table.
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "platform/image/codecs/codectable.h"
#include "platform/image/faceimage.h"

namespace {

// Gives the codec's name for error texts, or "format N" for a type the table does not know, so a
// message can always name what was asked for.
std::string TypeName(int type)
{
    const ImageCodec* codec = FindCodec(type);
    return codec ? codec->name : "format " + std::to_string(type);
}

// Reads up to kSniffBytes and seeks back, so whatever reads next still starts at the caller's
// position; a short file passes only the bytes actually read to SniffCodec.
const ImageCodec* SniffStream(CImageFile& file)
{
    const long start = file.Tell();
    std::uint8_t head[kSniffBytes] = {};
    const size_t got = file.Read(head, 1, sizeof head);
    file.Seek(start, SEEK_SET);
    return SniffCodec(head, got);
}

// A decoder that runs out of memory fails like on any other bad input. The
// text is short enough to need no memory itself.
bool RunDecoder(const ImageCodec& codec, CImageFile& file, CFaceImage& image)
{
    try {
        return codec.decode(file, image);
    } catch (const std::bad_alloc&) {
        image.SetLastError("out of memory");
        return false;
    }
}

// The encoder for a valid picture, or null with the reason in the picture.
const ImageCodec* WriterFor(CFaceImage& image, int type)
{
    if (!image.IsValid()) {
        image.SetLastError("No picture to write");
        return nullptr;
    }
    const ImageCodec* codec = FindCodec(type);
    if (!codec || !codec->encode) {
        image.SetLastError(("No encoder for " + TypeName(type)).c_str());
        return nullptr;
    }
    return codec;
}

}  // namespace

// Looks only at the leading bytes, and the file position is restored, so a Decode can follow on
// the same file.
int CFaceImage::DetectType(CImageFile* file)
{
    if (!file) return FORMAT_UNKNOWN;
    const ImageCodec* codec = SniffStream(*file);
    return codec ? codec->type : FORMAT_UNKNOWN;
}

// Picture and error are reset first, so a failure never leaves an older picture or message behind.
bool CFaceImage::Decode(CImageFile* file, int imageType)
{
    Destroy();
    m_numFrames = 0;
    m_lastError.clear();
    if (!file) {
        SetLastError("No file to read");
        return false;
    }
    // Position to seek back to for the retry; decoding starts here, not at the file's start.
    const long start = file->Tell();
    // Said plainly: a decoder would only complain about a missing header.
    if (const long size = file->Size(); size >= 0 && size <= start) {
        // A negative size means the stream cannot tell its size, and decoding goes ahead to the
        // sniff and the decoder.
        SetLastError("The file is empty");
        return false;
    }
    // Sniffed even when a type is given, so a wrongly typed file can be retried with the format
    // its content shows.
    const ImageCodec* sniffed = SniffStream(*file);
    // A type given by the caller is tried first even when the content sniffs otherwise;
    // FORMAT_UNKNOWN uses only the sniffed codec.
    const ImageCodec* codec = imageType == FORMAT_UNKNOWN ? sniffed : FindCodec(imageType);
    if (!codec) {
        SetLastError(imageType == FORMAT_UNKNOWN ? "Unknown file format"
                                                 : ("No decoder for " + TypeName(imageType)).c_str());
        return false;
    }
    // Kept across each Destroy below, so the retry and a failed load both keep the frame the
    // caller chose.
    const int frame = m_frame;
    if (RunDecoder(*codec, *file, *this)) {
        m_type = codec->type;
        return true;
    }
    // A misnamed file: retry with the format the content shows.
    if (sniffed && sniffed != codec) {
        // The first decoder's error is kept so that, if the retry also fails, the message reports
        // the format that was asked for rather than the guess.
        const std::string firstError = m_lastError;
        Destroy();
        m_frame = frame;
        // The failed decoder left the position wherever it stopped, so the retry seeks back first;
        // a failed seek skips the retry.
        if (file->Seek(start, SEEK_SET) && RunDecoder(*sniffed, *file, *this)) {
            m_type = sniffed->type;
            m_lastError.clear();
            return true;
        }
        m_lastError = firstError;
    }
    // A decoder that fails without a reason still gives a readable message, e.g. "Cannot read
    // <name> picture: unreadable data".
    const std::string reason = m_lastError.empty() ? "unreadable data" : m_lastError;
    Destroy();
    m_frame = frame;
    m_lastError = "Cannot read " + std::string(codec->name) + " picture: " + reason;
    return false;
}

bool CFaceImage::Decode(std::FILE* file, int imageType)
{
    CImageIOFile stream(file);
    return Decode(&stream, imageType);
}

bool CFaceImage::Decode(const std::uint8_t* buffer, size_t size, int imageType)
{
    // The const_cast only fits the read-only buffer to the memory file's constructor.
    CImageMemFile stream(const_cast<std::uint8_t*>(buffer), size);
    return Decode(&stream, imageType);
}

bool CFaceImage::Load(const char* filename, int imageType)
{
    if (!filename || !*filename) {
        Destroy();
        SetLastError("No file name");
        return false;
    }
    CImageIOFile file;
    std::string reason;
    if (!file.OpenRegular(filename, reason)) {
        Destroy();
        SetLastError((std::string(filename) + ": " + reason).c_str());
        return false;
    }
    if (Decode(&file, imageType)) return true;
    SetLastError((std::string(filename) + ": " + m_lastError).c_str());
    return false;
}

bool CFaceImage::Encode(CImageFile* file, int imageType)
{
    if (!file) {
        SetLastError("No file to write");
        return false;
    }
    const ImageCodec* codec = WriterFor(*this, imageType);
    if (!codec) return false;
    // Cleared so an encoder that fails without setting a reason is caught below and given "write
    // error".
    m_lastError.clear();
    if (!codec->encode(*file, *this)) {
        if (m_lastError.empty()) SetLastError("write error");
        m_lastError = "Cannot write " + std::string(codec->name) + " picture: " + m_lastError;
        return false;
    }
    // Flush and the stream's error flag catch failures the encoder did not report, such as
    // buffered bytes that could not be written.
    if (!file->Flush() || file->Error()) {
        SetLastError(("Cannot write " + std::string(codec->name) + " picture: write error").c_str());
        return false;
    }
    return true;
}

bool CFaceImage::Encode(std::FILE* file, int imageType)
{
    CImageIOFile stream(file);
    return Encode(&stream, imageType);
}

bool CFaceImage::Encode(CImageFile* file, CFaceImage** pages, int count, int imageType)
{
    // Every page is checked before anything is written; pages are numbered from 1 in the message.
    if (!file || !pages || count <= 0) {
        SetLastError("No pictures to write");
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (!pages[i] || !pages[i]->IsValid()) {
            SetLastError(("Picture " + std::to_string(i + 1) + " of the file is empty").c_str());
            return false;
        }
    }
    const ImageCodec* codec = FindCodec(imageType);
    if (!codec || !codec->encodeMulti) {
        SetLastError(("No multi-picture encoder for " + TypeName(imageType)).c_str());
        return false;
    }
    // The codec reports failure through the first page's error, so it is cleared here and read
    // back below; this picture only receives the final message.
    pages[0]->m_lastError.clear();
    // Short-circuits: the flush runs only after the codec succeeded.
    bool ok = codec->encodeMulti(*file, pages, count) && file->Flush() && !file->Error();
    if (!ok) {
        const std::string reason = pages[0]->m_lastError.empty() ? "write error" : pages[0]->m_lastError;
        SetLastError(("Cannot write " + std::string(codec->name) + " file: " + reason).c_str());
    }
    return ok;
}

bool CFaceImage::Encode(std::FILE* file, CFaceImage** pages, int count, int imageType)
{
    CImageIOFile stream(file);
    return Encode(&stream, pages, count, imageType);
}

bool CFaceImage::Save(const char* filename, int imageType)
{
    if (!filename || !*filename) {
        SetLastError("No file name");
        return false;
    }
    // Check before creating the file, so a refusal leaves no empty file behind.
    if (!WriterFor(*this, imageType)) return false;
    CImageIOFile file;
    if (!file.Open(filename, "wb")) {
        SetLastError((std::string(filename) + ": " + std::strerror(errno)).c_str());
        return false;
    }
    bool ok = Encode(&file, imageType);
    // Close can fail on the last write even after Encode succeeded, which gives "write error";
    // when Encode itself failed, its message keeps its text with the name in front.
    if (!file.Close() && ok) {
        SetLastError((std::string(filename) + ": write error").c_str());
        ok = false;
    } else if (!ok) {
        SetLastError((std::string(filename) + ": " + m_lastError).c_str());
    }
    return ok;
}
