// The byte streams under the codecs, and what the kit's Load opens.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/image/faceimage.h"
#include "platform/image/imagefile.h"
#include "tests/support/specialfiles.h"
#include "tests/support/testtempdir.h"

TEST(ImageMemFile, GrowingBufferWritesSeeksAndHandsOver)
{
    CImageMemFile file;
    ASSERT_TRUE(file.Open());
    EXPECT_EQ(file.Write("abcdef", 1, 6), 6u);
    EXPECT_EQ(file.Size(), 6);
    ASSERT_TRUE(file.Seek(2, SEEK_SET));
    EXPECT_EQ(file.GetC(), 'c');
    ASSERT_TRUE(file.Seek(-1, SEEK_END));
    EXPECT_EQ(file.GetC(), 'f');
    EXPECT_EQ(file.GetC(), EOF);
    EXPECT_TRUE(file.Eof());
    EXPECT_FALSE(file.Seek(-1, SEEK_SET));
    // Writing past the end fills the gap with zeros.
    ASSERT_TRUE(file.Seek(8, SEEK_SET));
    file.PutC('z');
    EXPECT_EQ(file.Size(), 9);
    std::uint8_t* data = file.GetBuffer(true);
    EXPECT_EQ(std::memcmp(data, "abcdef\0\0z", 9), 0);
    file.Close();
    std::free(data);  // detached: ours now
}

TEST(ImageMemFile, CallersBufferIsNeverGrown)
{
    std::uint8_t buffer[4] = {1, 2, 3, 4};
    CImageMemFile file(buffer, sizeof buffer);
    std::uint8_t got[8];
    EXPECT_EQ(file.Read(got, 1, 8), 4u);
    EXPECT_EQ(got[3], 4);
    ASSERT_TRUE(file.Seek(2, SEEK_SET));
    EXPECT_EQ(file.Write("xyz", 1, 3), 0u);  // would pass the end
    EXPECT_NE(file.Error(), 0);
    EXPECT_EQ(file.Write("xy", 1, 2), 2u);
    EXPECT_EQ(buffer[3], 'y');
    // Reading whole items: a partial item is not returned.
    file.Seek(1, SEEK_SET);
    std::uint16_t pairs[2];
    EXPECT_EQ(file.Read(pairs, 2, 2), 1u);
}

TEST(ImageIOFile, ReadsAndWritesAFile)
{
    const std::string path = TestTempDir() + "/imageiofile.bin";
    {
        CImageIOFile file;
        ASSERT_TRUE(file.Open(path.c_str(), "wb"));
        EXPECT_TRUE(file.WriteU32LE(0x04030201));
        EXPECT_TRUE(file.WriteU16LE(0x0605));
    }
    CImageIOFile file;
    ASSERT_TRUE(file.Open(path.c_str(), "rb"));
    EXPECT_EQ(file.Size(), 6);
    std::uint32_t v32 = 0;
    std::uint16_t v16 = 0;
    EXPECT_TRUE(file.ReadU32LE(v32));
    EXPECT_TRUE(file.ReadU16LE(v16));
    EXPECT_EQ(v32, 0x04030201u);
    EXPECT_EQ(v16, 0x0605);
    EXPECT_FALSE(file.ReadU16LE(v16));
    EXPECT_FALSE(CImageIOFile().Open("/nonexistent/dir/x", "rb"));
}

// Only a regular file is read. A FIFO without a writer would hold open() for
// good, a device can stream without end, a folder is no picture: each is
// refused at once with a reason that names the path and what it is.
TEST(ImageIOFile, LoadRefusesWhatIsNotARegularFileAtOnce)
{
    std::string dir = TestTempDir() + "/special-XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string fifo = dir + "/nowriter.bmp";
    const std::string socket = dir + "/socket.bmp";
    const std::string folder = dir + "/folder.bmp";
    ASSERT_TRUE(MakeFifo(fifo));
    ASSERT_TRUE(MakeSocketNode(socket));
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const struct {
        std::string path;
        const char* kind;
    } cases[] = {
        {fifo, "a named pipe"},
        {socket, "a socket"},
        {folder, "a directory"},
        {"/dev/null", "a character device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CFaceImage image;
        image.Create(4, 4, 24);
        bool loaded = true;
        {
            const FifoRelease release(c.path, std::chrono::seconds(1));
            loaded = image.Load(c.path.c_str(), FORMAT_UNKNOWN);
            if (c.path == fifo) {
                EXPECT_FALSE(release.Released()) << "Load waited for a writer";
            }
        }
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(image.IsValid());
        const std::string reason = image.GetLastError();
        EXPECT_NE(reason.find(c.path), std::string::npos) << reason;
        EXPECT_NE(reason.find(c.kind), std::string::npos) << reason;
    }
    std::filesystem::remove_all(dir);
}
