/*
 * Gives each face database test its own temporary program directory, removed again afterwards.
 * MakeFace builds deterministic 24-bit pictures. Take reads the persons and samples tables through
 * their record sets, and every file of the pic folder, into a Snapshot. That Snapshot compares
 * with == and prints through PrintTo when an expectation fails.
 */
#include "tests/app/facedb/facedbfixture.h"

#include "app/facedb/faceidset.h"
#include "app/facedb/facepicset.h"

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

void FaceDBTest::SetUp()
{
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array rather than a
    // literal pointer.
    char pattern[] = "/tmp/orvane-facedb-XXXXXX";
    m_dir = mkdtemp(pattern);
    SetAppDir(CString(m_dir.string()));
}

void FaceDBTest::TearDown()
{
    // The program directory is cleared before the folder is deleted, so nothing later resolves
    // paths into a removed directory.
    SetAppDir("");
    fs::remove_all(m_dir);
}

CFaceImage FaceDBTest::MakeFace(int seed, int width, int height)
{
    CFaceImage picture;
    picture.Create(width, height, 24);
    // Channels wrap with & 255. For example, seed 1 at (0,0) gives red 40, green 7 and blue 90, so
    // different seeds give different pictures.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixelColor(x, y, RGB((x * 3 + seed * 40) & 255, (y * 2 + seed * 7) & 255, (seed * 90) & 255));
    return picture;
}

std::vector<const CFaceImage*> FaceDBTest::Pointers(const std::vector<CFaceImage>& pictures)
{
    std::vector<const CFaceImage*> pointers;
    // The pointers point into the caller's vector and stay valid only while that vector lives
    // unchanged.
    for (const auto& picture : pictures) pointers.push_back(&picture);
    return pointers;
}

FaceDBTest::Snapshot FaceDBTest::Take() const
{
    Snapshot snap;
    // Without the database file no table is opened, so an empty directory gives empty persons and
    // samples.
    if (fs::exists(m_dir / "data/face.mdb")) {
        CFaceIDSet ids;
        EXPECT_TRUE(ids.Open()) << ids.GetLastError().GetString();
        for (; !ids.IsEOF(); ids.MoveNext())
            snap.persons.push_back(ids.m_name.str() + "|" + std::to_string(ids.m_num) + "|" + ids.m_detail.str());
        CFacePicSet pics;
        EXPECT_TRUE(pics.Open());
        for (; !pics.IsEOF(); pics.MoveNext())
            snap.samples.push_back(pics.m_name.str() + "|" + pics.m_picPath.str() + "|" +
                                   std::to_string(pics.m_picture.size()) + ":" +
                                   std::to_string(pics.m_picture.empty() ? -1 : pics.m_picture[0]));
    }
    if (fs::exists(m_dir / "pic"))
        for (const auto& entry : fs::directory_iterator(m_dir / "pic")) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream content;
            content << in.rdbuf();
            // The std::map keys sort files by name, so the snapshot does not depend on directory
            // iteration order.
            snap.files[entry.path().filename().string()] = content.str();
        }
    return snap;
}

void PrintTo(const FaceDBTest::Snapshot& snap, std::ostream* out)
{
    *out << "persons:";
    for (const auto& p : snap.persons) *out << " [" << p << "]";
    *out << " samples:";
    for (const auto& s : snap.samples) *out << " [" << s << "]";
    *out << " files:";
    for (const auto& [name, content] : snap.files) *out << " " << name << "(" << content.size() << ")";
}

std::vector<std::string> FaceDBTest::Files() const
{
    std::vector<std::string> names;
    // Names come out sorted because they are read from the map's keys.
    for (const auto& [name, content] : Take().files) names.push_back(name);
    return names;
}
