// libFuzzer entry for the EXIF reader and the options dialog's EXIF report:
// the input is a JPEG file's head, read as a document reads it.
#include "app/dialogs/exifreport.h"
#include "platform/image/faceimagejpg.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    CFaceImageJPG jpg;
    CImageMemFile file(const_cast<std::uint8_t*>(data), size);
    jpg.DecodeExif(&file);
    (void)ExifReport(jpg.GetExifInfo());
    return 0;
}
