// "粘贴": enabled only for a picture on the clipboard, which becomes a new
// document as it stands (palette pictures keep their palette), and bytes
// that are not a picture give an empty document.
#include "tests/app/acquire/acquiretestsupport.h"

#include "app/acquire/clipboardpicture.h"
#include "platform/image/imagefile.h"
#include "platform/image/qtconvert.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {
// Encodes the picture as BMP and returns the bytes as a QByteArray, whose size is an int.
QByteArray BmpBytes(CFaceImage& picture)
{
    CImageMemFile file;
    file.Open();
    EXPECT_TRUE(picture.Encode(&file, FORMAT_BMP));
    return QByteArray(reinterpret_cast<const char*>(file.GetBuffer(false)), static_cast<int>(file.Size()));
}

// Offers the bytes under the "image/bmp" type only. The clipboard takes ownership of the
// QMimeData, so it is not deleted here.
void PutBmp(const QByteArray& bytes)
{
    auto* data = new QMimeData;
    data->setData("image/bmp", bytes);
    QGuiApplication::clipboard()->setMimeData(data);
    Pump();
}

// Returns the new document only when the command reports success and exactly one document was
// added. Otherwise it returns nullptr.
CDemoDoc* Paste(AcquireWorld& world)
{
    const size_t before = world.Documents().size();
    if (!world.Frame()->SendCommand(ID_EDIT_PASTE) || world.Documents().size() != before + 1)
        return nullptr;
    return dynamic_cast<CDemoDoc*>(world.Documents().back());
}
}  // namespace

// The enabled state follows the clipboard through four states: empty, text, image, then empty
// again. Each change is pumped before it is checked.
TEST(Paste, EnabledOnlyForAPicture)
{
    AcquireWorld world;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    Pump();
    EXPECT_FALSE(world.Frame()->IsCommandEnabled(ID_EDIT_PASTE));
    clipboard->setText("not a picture");
    Pump();
    EXPECT_FALSE(world.Frame()->IsCommandEnabled(ID_EDIT_PASTE));
    EXPECT_FALSE(world.Frame()->SendCommand(ID_EDIT_PASTE));
    clipboard->setImage(QImage(4, 4, QImage::Format_RGB32));
    Pump();
    EXPECT_TRUE(world.Frame()->IsCommandEnabled(ID_EDIT_PASTE));
    clipboard->clear();
    Pump();
    EXPECT_FALSE(world.Frame()->IsCommandEnabled(ID_EDIT_PASTE));
}

TEST(Paste, AnImagePastesPixelForPixel)
{
    AcquireWorld world;
    const std::unique_ptr<CFaceImage> source = Gradient(37, 23);
    QGuiApplication::clipboard()->setImage(ToQImage(*source));
    Pump();
    // The number is read before the paste: the title uses it and the counter then advances by one.
    // For example, 3 gives "Clipboard Image 3" and leaves 4.
    const int number = world.run->app->Services().ImageNumber();
    CDemoDoc* doc = Paste(world);
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->HasPicture());
    EXPECT_TRUE(SamePixels(*doc->GetPicture(), *source));
    CString title;
    title.Format("Clipboard Image %d", number);
    EXPECT_EQ(doc->GetTitle(), title);
    EXPECT_EQ(world.run->app->Services().ImageNumber(), number + 1);
}

TEST(Paste, APaletteBitmapKeepsItsDepthAndPalette)
{
    AcquireWorld world;
    CFaceImage source;
    source.Create(19, 7, 8);
    // Each index gets a distinct colour: red i, green 255-i, blue i*7 truncated to 8 bits (i = 40
    // gives 280, stored as 24).
    for (int i = 0; i < 256; ++i)
        source.SetPaletteColor(static_cast<std::uint8_t>(i),
                               RGBQUAD{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                       static_cast<std::uint8_t>(i * 7), 0});
    // Pixel indices are x*13 + y*5 truncated to 8 bits; the largest, 18*13 + 6*5 = 264, is stored
    // as 8.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 19; ++x)
            source.SetPixelIndex(x, y, static_cast<std::uint8_t>(x * 13 + y * 5));
    PutBmp(BmpBytes(source));
    CDemoDoc* doc = Paste(world);
    ASSERT_TRUE(doc && doc->HasPicture());
    const CFaceImage& pasted = *doc->GetPicture();
    EXPECT_EQ(pasted.GetBpp(), 8);
    for (int i = 0; i < 256; ++i)
        EXPECT_TRUE(pasted.GetPaletteColor(static_cast<std::uint8_t>(i)) ==
                    source.GetPaletteColor(static_cast<std::uint8_t>(i)))
            << "entry " << i;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 19; ++x)
            EXPECT_EQ(pasted.GetPixelIndex(x, y), source.GetPixelIndex(x, y));
}

TEST(Paste, BytesThatAreNoPictureGiveAnEmptyDocument)
{
    AcquireWorld world;
    CFaceImage small;
    small.Create(9, 9, 24);
    const QByteArray bmp = BmpBytes(small);
    // Four inputs: a BMP signature followed by junk, half of a real BMP, 40 bytes of 0xff, and
    // nothing at all. Each must still produce a document, titled with the clipboard prefix but
    // holding no picture.
    const QByteArray cases[] = {
        QByteArray("BM") + QByteArray(60, '\x7f'),  // a file header and nonsense
        bmp.left(bmp.size() / 2),                  // cut off
        QByteArray(40, '\xff'),                    // a bare bitmap header of nonsense
        QByteArray(),
    };
    for (const QByteArray& bytes : cases) {
        PutBmp(bytes);
        CDemoDoc* doc = Paste(world);
        ASSERT_TRUE(doc) << bytes.size() << " bytes";
        EXPECT_FALSE(doc->HasPicture());
        EXPECT_TRUE(doc->GetTitle().str().rfind("Clipboard Image ", 0) == 0);
    }
}
