// Preview pictures: decoded at reduced size where the format allows, never
// below the side asked for, always with the size of the picture in the file.
#include "tests/platform/image/formats/formatsupport.h"
#include "platform/image/previewload.h"
#include "tests/support/testtempdir.h"
#include "tests/support/specialfiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace formattest;

TEST(PreviewLoad, ReducesWhereTheFormatAllowsAndReportsTheFilesSize)
{
    const std::string& dir = TestTempDir();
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
        const std::string path = WriteFile(dir + "/" + c.name, EncodeToBytes(picture, c.type));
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
    // A folder of this run's own: a pipe cannot be made where a run before left one.
    std::string dir = TestTempDir() + "/refusals-XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string missing = dir + "/missing.jpg";
    const std::string text = WriteFile(dir + "/notes.jpg", Bytes{'n', 'o', 't', 'e', 's'});
    // Neither waits for a writer nor reads a folder.
    const std::string fifo = dir + "/pipe.jpg";
    ASSERT_TRUE(MakeFifo(fifo));
    for (const std::string& path : {missing, text, fifo, dir}) {
        PreviewPicture out;
        {
            const FifoRelease release(fifo, std::chrono::seconds(1));
            EXPECT_FALSE(LoadPreviewPicture(path.c_str(), 200, out)) << path;
            EXPECT_FALSE(release.Released()) << "the preview waited for a writer";
        }
        EXPECT_EQ(std::string(out.image.GetLastError()).rfind(path + ": ", 0), 0u) << out.image.GetLastError();
        EXPECT_FALSE(out.image.IsValid());
    }
    std::filesystem::remove_all(dir);
}
