// Preview pictures: decoded at reduced size where the format allows, never
// below the side asked for, always with the size of the picture in the file.
#include "tests/platform/image/formats/formatsupport.h"
#include "platform/image/previewload.h"
#include "tests/support/specialfiles.h"

#include <gtest/gtest.h>

#include <string>

using namespace formattest;

TEST(PreviewLoad, ReducesWhereTheFormatAllowsAndReportsTheFilesSize)
{
    TempFolder dir;
    ASSERT_FALSE(dir.path.empty());
    CFaceImage picture = MakeSmoothPicture(1200, 900);
    struct Case {
        int type;
        const char* name;
        bool reduces;
    } cases[] = {
        {FORMAT_JPG, "p.jpg", true},
        {FORMAT_JP2, "p.jp2", true},
        {FORMAT_JPC, "p.j2k", true},
        {FORMAT_PNG, "p.png", false},
    };
    for (const Case& c : cases) {
        const std::string path = WriteFile(dir.path + "/" + c.name, EncodeToBytes(picture, c.type));
        PreviewPicture out;
        ASSERT_TRUE(LoadPreviewPicture(path.c_str(), 200, out)) << c.name << ": " << out.image.GetLastError();
        EXPECT_EQ(out.width, 1200) << c.name;
        EXPECT_EQ(out.height, 900) << c.name;
        EXPECT_GE(out.image.GetWidth(), 200) << c.name;
        if (c.reduces) {
            EXPECT_LE(out.image.GetWidth(), 600) << c.name;
            EXPECT_EQ(out.image.GetWidth() * 900, out.image.GetHeight() * 1200) << c.name;
        } else {
            EXPECT_EQ(out.image.GetWidth(), 1200) << c.name;
        }
    }
}

TEST(PreviewLoad, RefusalsNameTheFile)
{
    TempFolder dir;
    const std::string missing = dir.path + "/missing.jpg";
    const std::string text = WriteFile(dir.path + "/notes.jpg", Bytes{'n', 'o', 't', 'e', 's'});
    // Neither waits for a writer nor reads a folder.
    const std::string fifo = dir.path + "/pipe.jpg";
    ASSERT_TRUE(MakeFifo(fifo));
    for (const std::string& path : {missing, text, fifo, dir.path}) {
        PreviewPicture out;
        {
            const FifoRelease release(fifo, std::chrono::seconds(1));
            EXPECT_FALSE(LoadPreviewPicture(path.c_str(), 200, out)) << path;
            EXPECT_FALSE(release.Released()) << "the preview waited for a writer";
        }
        EXPECT_EQ(std::string(out.image.GetLastError()).rfind(path + ": ", 0), 0u) << out.image.GetLastError();
        EXPECT_FALSE(out.image.IsValid());
    }
}
