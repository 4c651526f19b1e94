// The byte streams under the codecs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/image/imagefile.h"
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
