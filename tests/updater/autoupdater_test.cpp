/*
 * Tests the update engine end to end through a CUpdateWorld. Each test builds a program folder,
 * registry rows and a published list with its files, runs the check, and then compares the files
 * on disk, the registry rows, the paths the test server was asked for and what a CRecordingOwner
 * recorded. A parameterised table checks that each setup ends with its own result code, leaves the
 * program folder byte for byte as it was after setup, fetches none of the names it must not, and
 * leaves the download folder empty. Separate tests cover installing and recording newer files,
 * progress in whole kibibytes, a failure part-way through the list, the spelling of registered
 * names, refused names, folder creation and cancelling.
 */
#include "tests/updater/updateworld.h"

#include "app/registry/moduleset.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Files = std::map<std::string, std::string>;

namespace {

// Fills a buffer with bytes that depend only on size and seed, so two runs give the same file and
// two seeds give different files of equal size. The i / 97 term makes the pattern drift instead of
// repeating every 256 bytes. For example, Bytes(3, 1) is 17, 48, 79.
std::string Bytes(size_t size, int seed)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 31 + seed * 17 + i / 97) & 0xFF);
    return s;
}

bool Contains(const std::vector<std::string>& v, const std::string& s)
{
    return std::find(v.begin(), v.end(), s) != v.end();
}

// Three entries, one of each module type 0, 1 and 2. tumbrin.so is registered at 1.0 and listed at
// 1.1, so it counts as newer. The other two are not registered at all, so all three are fetched.
TEST(AutoUpdater, InstallsNewerFilesAndRecordsThem)
{
    CUpdateWorld world;
    world.AddRow(2, "tumbrin.so", "1.0");
    WriteBytes(world.programDir / "tumbrin.so", "old recognizer");
    const std::vector<ListedFile> listed = {
        {"docs/readme.txt", "1.0", 0, Bytes(3000, 1)},
        {"newdet.so", "2.1.3", 1, Bytes(70000, 2), "Someone", "新检测"},
        {"tumbrin.so", "1.1", 2, Bytes(20000, 3)},
    };
    world.Publish(listed);
    CRecordingOwner owner;

    ASSERT_EQ(world.Run(owner), kUpdateDone) << world.lastError.GetString();

    // Each installed file must hold exactly the listed bytes, and each type's rows must hold the
    // listed version in place of the old one.
    for (const ListedFile& f : listed) EXPECT_EQ(ReadBytes(world.programDir / f.filename), f.content) << f.filename;
    EXPECT_EQ(world.Rows(0), (std::vector<std::pair<std::string, std::string>>{{"docs/readme.txt", "1.0"}}));
    EXPECT_EQ(world.Rows(1), (std::vector<std::pair<std::string, std::string>>{{"newdet.so", "2.1.3"}}));
    EXPECT_EQ(world.Rows(2), (std::vector<std::pair<std::string, std::string>>{{"tumbrin.so", "1.1"}}));
    // The detector set opened after the run must report the author and module name that the list
    // entry carried, including non-ASCII text.
    CDetectorSet detectors;
    ASSERT_TRUE(detectors.Open());
    EXPECT_EQ(detectors.m_author, "Someone");
    EXPECT_EQ(detectors.m_modulename, "新检测");

    struct stat st;
    ASSERT_EQ(stat((world.programDir / "newdet.so").c_str(), &st), 0);
    // The installed module gets mode 0755, whatever mode the download had.
    EXPECT_EQ(st.st_mode & 0777, 0755u);  // loadable
    // A single question covers the whole run, not one question per file.
    EXPECT_EQ(owner.questions, 1);
    EXPECT_EQ(owner.fileTexts, (std::vector<std::string>{"正在下载文件:docs/readme.txt", "正在下载文件:newdet.so",
                                                          "正在下载文件:tumbrin.so"}));
    // The private download folder must be empty once the run has finished.
    EXPECT_TRUE(fs::is_empty(world.tempDir));  // the private download folder is gone
}

// 10240 bytes is exactly 10 KiB. So the progress range and the final position are both 10, and the
// last size text reads 10.00 of 10.00K.
TEST(AutoUpdater, ProgressCountsWholeKibibytes)
{
    CUpdateWorld world;
    world.Publish({{"data.bin", "1", 0, Bytes(10240, 4)}});
    CRecordingOwner owner;
    ASSERT_EQ(world.Run(owner), kUpdateDone) << world.lastError.GetString();
    EXPECT_EQ(owner.lastRange, 10);
    EXPECT_EQ(owner.lastPos, 10);
    EXPECT_EQ(owner.sizeTexts.back(), "文件已经下载 10.00/10.00K");
}

// One row of the result table: what the world holds, what the check returns,
// which files it may ask for and which must stay as they were.
struct ResultCase {
    // Used as the test's name suffix and in failure output.
    const char* name;
    std::function<void(CUpdateWorld&, CRecordingOwner&)> setUp;
    int result;
    // Each name is turned into a request path by world.Path before it is compared with what the
    // server saw.
    std::vector<std::string> notRequested;  // names in the update folder
    const char* reason = nullptr;           // part of the engine's error text
};

// Makes gtest print a failing case by its name instead of by its bytes.
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class ResultTable : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ResultTable, EndsWithItsResultAndKeepsTheProgramDirectory)
{
    const ResultCase& c = GetParam();
    CUpdateWorld world;
    // keep.txt makes sure the program folder is never empty, so the comparison of snapshots always
    // has something to compare.
    WriteBytes(world.programDir / "keep.txt", "installed before");
    CRecordingOwner owner;
    c.setUp(world, owner);
    // The snapshot is taken after setUp, so files a case plants itself count as state that must
    // survive the run.
    const Files before = Snapshot(world.programDir);

    EXPECT_EQ(world.Run(owner), c.result) << world.lastError.GetString();

    const std::vector<std::string> requested = world.Requested();
    // A name listed in notRequested must never reach the server, whatever the result code is.
    for (const std::string& name : c.notRequested) EXPECT_FALSE(Contains(requested, world.Path(name))) << name;
    EXPECT_EQ(Snapshot(world.programDir), before);
    if (c.reason) {
        EXPECT_NE(world.lastError.Find(c.reason), -1) << world.lastError.GetString();
    }
    EXPECT_TRUE(fs::is_empty(world.tempDir));
}

// Three contents with different sizes and seeds, so a swapped, cut or padded file cannot pass for
// another.
const std::string kA = Bytes(5000, 5), kB = Bytes(6000, 6), kC = Bytes(7000, 7);

// A byte every 50 ms: never silent for the stall limit, far below the floor.
HttpTestResponse Dripping(const std::string& body)
{
    HttpTestResponse r = HttpTestResponse::Ok(body);
    // One byte every 50 ms is 20 bytes a second. The 5000-byte kA would take 250 s, so the engine
    // has to give up on the rate, not on silence.
    r.trickleBytes = 1;
    r.trickleInterval = 50ms;
    return r;
}

INSTANTIATE_TEST_SUITE_P(
    Results, ResultTable,
    ::testing::Values(
        ResultCase{"UnreachableServer",
                   [](CUpdateWorld& w, CRecordingOwner&) {
                       w.Publish({{"a.txt", "1", 0, kA}});
                       // The list request is sent on to port 1 on the loopback address. The case
                       // expects kUpdateNoConnection, and a.txt is never asked for.
                       w.server.Serve("/update/autoupdate.txt", HttpTestResponse::Redirect("http://127.0.0.1:1/x"));
                   },
                   kUpdateNoConnection, {"a.txt"}},
        ResultCase{"ListMissing", [](CUpdateWorld&, CRecordingOwner&) {}, kUpdateMissing, {"autoupdate.txt.sig"}},
        ResultCase{"NoKeyFetchesNothing",
                   [](CUpdateWorld& w, CRecordingOwner&) {
                       w.Publish({{"a.txt", "1", 0, kA}});
                       // With an empty public key nothing is fetched, not even the list, and the
                       // error names PublicKey.
                       w.publicKeyHex = "";
                   },
                   kUpdateListFailed, {"autoupdate.txt", "a.txt"}, "PublicKey"},
        ResultCase{"ListChangedAfterSigning",
                   [](CUpdateWorld& w, CRecordingOwner&) {
                       w.Publish({{"a.txt", "1", 0, kA}});
                       // After Publish, the list on disk is replaced by one that lists version 2,
                       // so it no longer matches the signature that was published with it.
                       WriteBytes(w.updateDir / "autoupdate.txt", ListText({{"a.txt", "2", 0, kA}}));
                   },
                   kUpdateListFailed, {"a.txt"}, "differs from the one that was signed"},
        ResultCase{"SignedByAnotherKey",
                   [](CUpdateWorld& w, CRecordingOwner&) {
                       w.Publish({{"a.txt", "1", 0, kA}});
                       // NewKeyPair overwrites w.secretKey while the world's public key stays the
                       // same. The second Publish therefore signs with a key that the engine does
                       // not hold.
                       UpdatePublicKey otherPublic;
                       NewKeyPair(otherPublic, w.secretKey);
                       w.Publish({{"a.txt", "1", 0, kA}});
                   },
                   kUpdateListFailed, {"a.txt"}, "does not match the update key"},
        ResultCase{"SignatureMissing",
                   [](CUpdateWorld& w, CRecordingOwner&) {
                       w.Publish({{"a.txt", "1", 0, kA}});
                       fs::remove(w.updateDir / "autoupdate.txt.sig");
                   },
                   kUpdateListFailed, {"a.txt"}},
        ResultCase{"UnknownModuleTypeAfterNewerEntries",
                   [](CUpdateWorld& w, CRecordingOwner&) {
                       // The type 3 entry comes after a newer, valid entry, and neither file is
                       // fetched. So the whole list is checked before any download begins.
                       w.PublishUnchecked(ListText({{"a.txt", "1", 0, kA}, {"x.so", "1", 3, kB}}), {{"a.txt", kA}});
                   },
                   kUpdateFileFailed, {"a.txt", "x.so"}, "unknown module type"},
        ResultCase{"FileChangedAfterSigning",
                   [](CUpdateWorld& w, CRecordingOwner&) {
                       // a.txt is registered at 1 and listed at 2, but the server now holds the
                       // 6000-byte kB in place of the signed 5000 bytes. The download must stop at
                       // the signed size, and the old a.txt stays.
                       WriteBytes(w.programDir / "a.txt", "old a");
                       w.AddRow(0, "a.txt", "1");
                       w.Publish({{"a.txt", "2", 0, kA}});
                       WriteBytes(w.updateDir / "a.txt", kB);
                   },
                   kUpdateFileFailed, {}, "more than the limit"},
        ResultCase{"FileOfTheSignedSizeButOtherBytes",
                   [](CUpdateWorld& w, CRecordingOwner&) {
                       w.Publish({{"a.txt", "1", 0, kA}});
                       std::string changed = kA;
                       // Flipping one bit keeps the size the same, so only a check of the content
                       // can find the change.
                       changed[100] ^= 1;
                       WriteBytes(w.updateDir / "a.txt", changed);
                   },
                   kUpdateFileFailed, {}, "differs from the signed file"},
        ResultCase{"ServerErrorWithBody",
                   [](CUpdateWorld& w, CRecordingOwner&) {
                       w.Publish({{"a.txt", "1", 0, kA}});
                       // The body holds the right bytes, but a 500 status still fails the file. So
                       // the status is checked, not only the content.
                       w.server.Serve("/update/a.txt", HttpTestResponse::Status(500, kA));
                   },
                   kUpdateFileFailed, {}},
        ResultCase{"MissingSectionBeforeAnyDownload",
                   [](CUpdateWorld& w, CRecordingOwner&) {
                       // The count is the largest int, but only File1 exists. The missing File2 is
                       // reported before a.txt is fetched.
                       w.PublishUnchecked("[Main]\nfilecount=2147483647\n[File1]\nfilename=a.txt\nversion=1\n",
                                          {{"a.txt", kA}});
                   },
                   kUpdateFileFailed, {"a.txt"}, "no section File2"},
        ResultCase{"EmptyFileName",
                   [](CUpdateWorld& w, CRecordingOwner&) {
                       // An entry with no filename value is refused with an error that mentions
                       // "empty".
                       w.PublishUnchecked("[Main]\nfilecount=1\n[File1]\nversion=1\n");
                   },
                   kUpdateFileFailed, {}, "empty"},
        ResultCase{"CutOffHalfway",
                   [](CUpdateWorld& w, CRecordingOwner&) {
                       WriteBytes(w.programDir / "a.txt", "old a");
                       w.AddRow(0, "a.txt", "1");
                       w.Publish({{"a.txt", "2", 0, kA}});
                       // The response announces the full length of kA but sends only half of it,
                       // and the old a.txt must stay in place.
                       HttpTestResponse cut = HttpTestResponse::Ok(kA.substr(0, kA.size() / 2));
                       cut.announcedLength = static_cast<std::int64_t>(kA.size());
                       w.server.Serve("/update/a.txt", cut);
                   },
                   kUpdateFileFailed, {}},
        ResultCase{"LongerThanSigned",
                   [](CUpdateWorld& w, CRecordingOwner&) {
                       w.Publish({{"a.txt", "1", 0, kA}});
                       // Four bytes more than the signed content fails the file, even though the
                       // signed bytes come first.
                       w.server.Serve("/update/a.txt", HttpTestResponse::Ok(kA + "more"));
                   },
                   kUpdateFileFailed, {}},
        ResultCase{"WithoutContentLength",
                   [](CUpdateWorld& w, CRecordingOwner&) {
                       w.Publish({{"a.txt", "1", 0, kA}});
                       // A chunked reply carries no Content-Length, and the file is refused even
                       // though its bytes are right.
                       w.server.Serve("/update/a.txt", HttpTestResponse::Ok(kA, HttpTestResponse::Framing::Chunked));
                   },
                   kUpdateFileFailed, {}},
        ResultCase{"StalledServer",
                   [](CUpdateWorld& w, CRecordingOwner&) {
                       w.Publish({{"a.txt", "1", 0, kA}});
                       HttpTestResponse stall = HttpTestResponse::Ok(kA);
                       // The reply stops after 1000 of 5000 bytes and stays open. The engine must
                       // time out with "no data arrived" instead of waiting for good.
                       stall.stallAfterBytes = 1000;
                       w.server.Serve("/update/a.txt", stall);
                   },
                   kUpdateFileFailed, {}, "no data arrived"},
        ResultCase{"DrippingList",
                   [](CUpdateWorld& w, CRecordingOwner&) {
                       w.Publish({{"a.txt", "1", 0, kA}});
                       // When the list itself drips, it fails before even its signature is asked
                       // for.
                       w.server.Serve("/update/autoupdate.txt", Dripping(kA));
                   },
                   kUpdateListFailed, {"autoupdate.txt.sig", "a.txt"}, "bytes a second"},
        ResultCase{"DrippingFile",
                   [](CUpdateWorld& w, CRecordingOwner&) {
                       w.Publish({{"a.txt", "1", 0, kA}});
                       w.server.Serve("/update/a.txt", Dripping(kA));
                   },
                   kUpdateFileFailed, {}, "bytes a second"},
        ResultCase{"RedirectToFile",
                   [](CUpdateWorld& w, CRecordingOwner&) {
                       w.Publish({{"a.txt", "1", 0, kA}});
                       w.server.Serve("/update/a.txt", HttpTestResponse::Redirect("file://" + (w.updateDir / "a.txt").string()));
                   },
                   kUpdateFileFailed, {}},
        ResultCase{"NothingListed", [](CUpdateWorld& w, CRecordingOwner&) { w.PublishUnchecked("[Main]\nfilecount=0\n"); },
                   kUpdateUpToDate, {}},
        ResultCase{"NoFilecount", [](CUpdateWorld& w, CRecordingOwner&) { w.PublishUnchecked("[Main]\n"); },
                   kUpdateUpToDate, {}},
        ResultCase{"NothingNewer",
                   [](CUpdateWorld& w, CRecordingOwner&) {
                       // det.so lists 1.2.0 against a registered 1.2, so it counts as no newer.
                       // The .txt entry is older. rec.so and the two unregistered files have
                       // malformed versions. Even the unregistered files are not fetched, so a
                       // malformed version skips the entry instead of installing it.
                       w.AddRow(1, "det.so", "1.2");
                       w.AddRow(0, "it's [x].txt", "3");
                       w.AddRow(2, "rec.so", "1.x");
                       w.Publish({{"det.so", "1.2.0", 1, kA},
                                  {"it's [x].txt", "2.9", 0, kB},
                                  {"rec.so", "9", 2, kC},          // registered version malformed
                                  {"four.txt", "1.0.0.1", 0, kA},  // listed version malformed
                                  {"letter.txt", "1.a", 0, kA}});
                   },
                   kUpdateUpToDate, {"det.so", "it's [x].txt", "rec.so", "four.txt", "letter.txt"}},
        ResultCase{"Declined",
                   [](CUpdateWorld& w, CRecordingOwner& owner) {
                       w.Publish({{"a.txt", "1", 0, kA}});
                       // The owner says no to the question, so the run ends with kUpdateNotDone
                       // and nothing is downloaded.
                       owner.answer = false;
                   },
                   kUpdateNotDone, {"a.txt"}},
        ResultCase{"TargetCannotBeReplaced",
                   [](CUpdateWorld& w, CRecordingOwner&) {
                       // a.txt already exists as a folder that is not empty, so the finished
                       // download cannot take its place, and the folder stays as it was.
                       fs::create_directories(w.programDir / "a.txt" / "inside");
                       w.Publish({{"a.txt", "1", 0, kA}});
                   },
                   kUpdateNotDone, {}}),
    [](const ::testing::TestParamInfo<ResultCase>& info) { return std::string(info.param.name); });

// The list names three files, and the second one gets a 404. The run ends with kUpdateMissing, but
// a.txt is already installed and recorded, and both stay that way.
TEST(AutoUpdater, SecondOfThreeMissingKeepsTheFirstInstalled)
{
    CUpdateWorld world;
    world.Publish({{"a.txt", "1", 0, kA}, {"b.txt", "1", 0, kB}, {"c.txt", "1", 0, kC}});
    world.server.Serve("/update/b.txt", HttpTestResponse::Status(404, "gone"));
    EXPECT_EQ(world.Run(), kUpdateMissing);
    EXPECT_EQ(ReadBytes(world.programDir / "a.txt"), kA);
    EXPECT_EQ(world.Rows(0), (std::vector<std::pair<std::string, std::string>>{{"a.txt", "1"}}));
    EXPECT_FALSE(fs::exists(world.programDir / "b.txt"));
}

// Listed names match registered ones whatever their case. The file is written under the spelling
// that is registered, and the row keeps that spelling; no second file appears under the listed
// spelling.
TEST(AutoUpdater, RegisteredSpellingWinsOverTheListedOne)
{
    CUpdateWorld world;
    world.AddRow(2, "tumbrin.so", "1.0");
    world.AddRow(0, "It's.txt", "1");
    world.Publish({{"TUMBRIN.so", "1.1", 2, kA}, {"it's.txt", "2", 0, kB}});
    ASSERT_EQ(world.Run(), kUpdateDone) << world.lastError.GetString();
    EXPECT_EQ(ReadBytes(world.programDir / "tumbrin.so"), kA);
    EXPECT_EQ(ReadBytes(world.programDir / "It's.txt"), kB);
    EXPECT_FALSE(fs::exists(world.programDir / "TUMBRIN.so"));
    EXPECT_FALSE(fs::exists(world.programDir / "it's.txt"));
    EXPECT_EQ(world.Rows(2), (std::vector<std::pair<std::string, std::string>>{{"tumbrin.so", "1.1"}}));
    EXPECT_EQ(world.Rows(0), (std::vector<std::pair<std::string, std::string>>{{"It's.txt", "2"}}));
}

TEST(AutoUpdater, UnsafeNamesAreRefusedBeforeAnythingIsFetchedOrWritten)
{
    const struct {
        std::string name;
        int moduletype;
    } unsafe[] = {
        {"/etc/passwd", 0}, {"C:x.txt", 0}, {"a\\b.txt", 0}, {"a\x01.txt", 0}, {"a//b.txt", 0},
        {"./a.txt", 0}, {"a/../../b.txt", 0}, {"..", 0}, {"dir/", 0}, {std::string(256, 'n'), 0},
        {"sub/det.so", 1}, {"det.txt", 2}, {"liborvane_base.so", 1}, {"data/module.dat", 0},
        {"data/FACE.mdb-wal", 0}, {"link/x.txt", 0},
    };
    for (const auto& u : unsafe) {
        CUpdateWorld world;
        fs::create_directories(world.root / "outside");
        fs::create_directory_symlink(world.root / "outside", world.programDir / "link");
        // A safe, newer entry first: refusal must come before it is fetched.
        // Signed too, so only the name itself can be the reason.
        world.PublishUnchecked(ListText({{"fine.txt", "1", 0, kA}, {u.name, "1", u.moduletype, kB}}), {{"fine.txt", kA}},
                               {u.name});
        // The snapshot covers the whole root, outside included, so a write anywhere would show.
        const Files before = Snapshot(world.root);
        CRecordingOwner owner;

        EXPECT_EQ(world.Run(owner), kUpdateFileFailed) << u.name;
        // The error must not mention a signature, so the refusal comes from the name.
        EXPECT_EQ(world.lastError.Find("signature"), -1) << world.lastError.GetString();

        // Only the list and its signature are fetched; fine.txt is not, even though it is newer
        // and listed first.
        EXPECT_EQ(world.Requested(), (std::vector<std::string>{"/update/autoupdate.txt", "/update/autoupdate.txt.sig"}));
        // The owner is never asked, because the refusal comes before the question.
        EXPECT_EQ(owner.questions, 0);
        EXPECT_EQ(Snapshot(world.root), before) << u.name;
    }
}

TEST(AutoUpdater, NewFolderIsMadeOneLevelDeep)
{
    CUpdateWorld world;
    world.Publish({{"one/two/deep.txt", "1", 0, kA}});
    // The first run fails and must not create "one". Once the test makes "one", the second run
    // makes "two" and installs the file.
    EXPECT_EQ(world.Run(), kUpdateNotDone);  // "one" does not exist: only the last folder is made
    EXPECT_FALSE(fs::exists(world.programDir / "one"));
    fs::create_directory(world.programDir / "one");
    EXPECT_EQ(world.Run(), kUpdateDone) << world.lastError.GetString();
    EXPECT_EQ(ReadBytes(world.programDir / "one/two/deep.txt"), kA);
}

TEST(AutoUpdater, CancelMidDownloadStopsAndRemovesTheDownload)
{
    CUpdateWorld world;
    WriteBytes(world.programDir / "a.txt", "old a");
    world.AddRow(0, "a.txt", "1");
    const std::string big = Bytes(200000, 9);
    world.Publish({{"a.txt", "2", 0, big}});
    // 200000 bytes sent 2000 at a time every 20 ms is 100 steps.
    HttpTestResponse slow = HttpTestResponse::Ok(big);
    slow.trickleBytes = 2000;
    slow.trickleInterval = 20ms;  // 2 s in all
    world.server.Serve("/update/a.txt", slow);
    std::atomic<bool> cancel{false};
    CRecordingOwner owner;
    // The cancel flag is set only after the file text is shown and more than five size texts have
    // been reported, so the download is really under way when it is cancelled.
    owner.onProgress = [&] {
        if (!owner.fileTexts.empty() && owner.sizeTexts.size() > 5) cancel = true;
    };

    EXPECT_EQ(world.Run(owner, &cancel), kUpdateCancelled);

    EXPECT_EQ(ReadBytes(world.programDir / "a.txt"), "old a");
    EXPECT_EQ(world.Rows(0), (std::vector<std::pair<std::string, std::string>>{{"a.txt", "1"}}));
    // Fewer bytes than the whole file were sent, so cancelling stopped the transfer instead of
    // waiting for it to end.
    EXPECT_LT(world.server.BodyBytesSent("/update/a.txt"), static_cast<std::int64_t>(big.size()));
    EXPECT_TRUE(fs::is_empty(world.tempDir));
}

}  // namespace
