// The image document: opening every format and refusing a pipe, multi-frame
// files, the undo ring, zoom with its pane texts, Save As round trips and
// failures, what a save keeps of the file it replaces, and closing while a
// worker runs.
#include "tests/support/imagedoctestsupport.h"
#include "tests/support/specialfiles.h"

#include "app/commandids.h"
#include "app/imagetypes.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <thread>
#include <vector>
#include <sys/resource.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Format {
    const char* ext;
    int type;
    bool lossless;
};

// Every format with an extension the document knows; WMF/EMF is read only.
constexpr Format kFormats[] = {
    {"bmp", FORMAT_BMP, true},  {"gif", FORMAT_GIF, true},   {"jpg", FORMAT_JPG, false},
    {"png", FORMAT_PNG, true},  {"ico", FORMAT_ICO, true},   {"tif", FORMAT_TIF, true},
    {"tga", FORMAT_TGA, true},  {"pcx", FORMAT_PCX, true},   {"wbmp", FORMAT_WBMP, true},
    {"jp2", FORMAT_JP2, false}, {"jpc", FORMAT_JPC, false},  {"pgx", FORMAT_PGX, true},
    {"pnm", FORMAT_PNM, true},  {"ras", FORMAT_RAS, true},
};

// A picture the format can hold as it is: GIF 8 bits, WBMP 1 bit, PGX grey.
std::unique_ptr<CFaceImage> PictureFor(int type)
{
    auto picture = Gradient(40, 24);
    if (type == FORMAT_GIF) picture->DecreaseBpp(8, false);
    if (type == FORMAT_WBMP) picture->DecreaseBpp(1, false);
    if (type == FORMAT_PGX) picture->GrayScale();
    return picture;
}

// Writes the fixture file; false when the kit on this build has no writer.
bool WriteFixture(const QString& path, int type, std::unique_ptr<CFaceImage>* written = nullptr)
{
    auto picture = PictureFor(type);
    if (!picture->Save(path.toUtf8().constData(), type)) return false;
    if (written) *written = std::move(picture);
    return true;
}

} // namespace

TEST(ImageDocument, OpensOneFileOfEachFormat)
{
    ImageDocWorld world;
    std::vector<std::string> missing;
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.ext);
        QString path = world.Path(QString("picture.") + f.ext);
        std::unique_ptr<CFaceImage> written;
        if (!WriteFixture(path, f.type, &written)) {
            missing.push_back(f.ext);
            continue;
        }
        CDemoDoc* doc = world.Open(path);
        ASSERT_NE(doc, nullptr) << (world.messages.empty() ? "" : world.messages.back());
        EXPECT_EQ(doc->GetPicture()->GetWidth(), 40);
        EXPECT_EQ(doc->GetPicture()->GetHeight(), 24);
        EXPECT_EQ(doc->GetPicture()->GetType(), f.type);
        if (f.lossless) {
            EXPECT_TRUE(SamePixels(*doc->GetPicture(), *written));
        }
        EXPECT_EQ(doc->GetTitle().str(), std::string("picture.") + f.ext);
        EXPECT_EQ(world.Pane(3), ImageTypes::DescriptionOfType(f.type).Left(3).str());
        EXPECT_EQ(world.Pane(4), "(40x24x" + std::to_string(doc->GetPicture()->GetBpp()) + ")");
        EXPECT_EQ(world.Pane(2).rfind("花费时间(s): ", 0), 0u);
        EXPECT_FALSE(doc->GetSnapshot().isNull());
    }
    // Formats whose codecs are not built yet are listed, not failed.
    if (!missing.empty()) {
        std::string list;
        for (const std::string& m : missing) list += m + " ";
        std::printf("no writer in this build for: %s\n", list.c_str());
    }
    EXPECT_LT(missing.size(), std::size(kFormats));
}

TEST(ImageDocument, NamesWithoutAKnownExtensionAreRecognisedFromTheContent)
{
    ImageDocWorld world;
    ASSERT_TRUE(WriteFixture(world.Path("noextension"), FORMAT_PNG));
    ASSERT_TRUE(WriteFixture(world.Path("png.cur"), FORMAT_PNG)); // cur: left to the kit
    ASSERT_TRUE(WriteFixture(world.Path("misnamed.xyz"), FORMAT_BMP));
    for (const char* name : {"noextension", "png.cur", "misnamed.xyz"}) {
        CDemoDoc* doc = world.Open(world.Path(name));
        ASSERT_NE(doc, nullptr) << name;
        EXPECT_EQ(doc->GetPicture()->GetWidth(), 40) << name;
    }
    EXPECT_TRUE(world.messages.empty());

    // A file the kit cannot read: its error, and no window stays.
    QFile text(world.Path("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just some text, not a picture");
    text.close();
    const size_t before = world.run->app->ImageTemplate()->GetDocuments().size();
    EXPECT_EQ(world.Open(world.Path("notes.png")), nullptr);
    ASSERT_EQ(world.messages.size(), 1u);
    EXPECT_FALSE(world.messages[0].empty());
    EXPECT_EQ(world.run->app->ImageTemplate()->GetDocuments().size(), before);
}

TEST(ImageDocument, MultiFrameFilesOpenOneWindowPerFrameWhenAsked)
{
    for (const Format& f : {Format{"tif", FORMAT_TIF, true}, Format{"gif", FORMAT_GIF, true}}) {
        SCOPED_TRACE(f.ext);
        ImageDocWorld world;
        QString path = world.Path(QString("three.") + f.ext);
        std::unique_ptr<CFaceImage> pages[3] = {PictureFor(f.type), PictureFor(f.type), PictureFor(f.type)};
        pages[1]->Light(40);
        pages[2]->Light(-40);
        CFaceImage* list[3] = {pages[0].get(), pages[1].get(), pages[2].get()};
        // Readable as well: the TIFF writer reads back earlier pages to link the next.
        std::FILE* file = std::fopen(path.toUtf8().constData(), "w+b");
        ASSERT_NE(file, nullptr);
        const bool written = pages[0]->Encode(file, list, 3, f.type);
        std::fclose(file);
        ASSERT_TRUE(written);

        world.boxAnswer = IDCANCEL;
        world.Open(path);
        EXPECT_EQ(world.run->app->ImageTemplate()->GetDocuments().size(), 1u);
        ASSERT_EQ(world.messages.size(), 1u);
        EXPECT_EQ(world.messages[0], "File with 3 images. Read all?");
        world.run->app->CloseAllDocuments();
        Pump();

        world.boxAnswer = IDOK;
        world.Open(path);
        const auto& docs = world.run->app->ImageTemplate()->GetDocuments();
        ASSERT_EQ(docs.size(), 3u);
        const std::string name = std::string("three.") + f.ext;
        EXPECT_EQ(docs[0]->GetTitle().str(), name);
        EXPECT_EQ(docs[1]->GetTitle().str(), name + " (2)");
        EXPECT_EQ(docs[2]->GetTitle().str(), name + " (3)");
        auto* third = dynamic_cast<CDemoDoc*>(docs[2]);
        EXPECT_TRUE(SamePixels(*third->GetPicture(), *pages[2]));
    }
}

TEST(ImageDocument, UndoRingKeepsEightStepsAndRedoReturnsTheSamePictures)
{
    ImageDocWorld world;
    CDemoDoc* doc = world.NewDocument(Gradient(8, 8));
    CMainFrame* frame = world.Frame();
    std::vector<const CFaceImage*> pictures;
    // Nine image commands: each takes an undo step, then changes the picture.
    for (int i = 0; i < 9; ++i) {
        pictures.push_back(doc->GetPicture());
        ASSERT_TRUE(doc->SubmitUndo());
        doc->GetPicture()->SetPixelColor(0, 0, RGB(i, 0, 0));
    }
    const CFaceImage* latest = doc->GetPicture();
    EXPECT_EQ(frame->QueryCommand(ID_EDIT_UNDO).m_strText, "Undo (8)\tCtrl+Z");
    EXPECT_FALSE(frame->IsCommandEnabled(ID_EDIT_REDO));

    int undos = 0;
    while (frame->IsCommandEnabled(ID_EDIT_UNDO) && undos < 20) {
        ASSERT_TRUE(frame->SendCommand(ID_EDIT_UNDO));
        ++undos;
        EXPECT_EQ(doc->GetPicture()->GetPixelColor(0, 0).rgbRed, 8 - undos);
    }
    EXPECT_EQ(undos, 8);
    EXPECT_EQ(frame->QueryCommand(ID_EDIT_UNDO).m_strText, "Undo (0)\tCtrl+Z");

    // Redo walks forward over the very same picture objects: nothing copied.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(frame->SendCommand(ID_EDIT_REDO));
    EXPECT_EQ(doc->GetPicture(), latest);
    EXPECT_FALSE(frame->IsCommandEnabled(ID_EDIT_REDO));

    // Undo twice, then a new step: redo is gone.
    frame->SendCommand(ID_EDIT_UNDO);
    frame->SendCommand(ID_EDIT_UNDO);
    EXPECT_TRUE(frame->IsCommandEnabled(ID_EDIT_REDO));
    ASSERT_TRUE(doc->SubmitUndo());
    EXPECT_FALSE(frame->IsCommandEnabled(ID_EDIT_REDO));
    EXPECT_EQ(doc->GetUndoLevel(), 7);
    EXPECT_EQ(doc->GetUndoSlot(7), nullptr);
}

TEST(ImageDocument, ZoomChainWritesThePaneAndStopsAtTheLimits)
{
    ImageDocWorld world;
    CDemoDoc* doc = world.NewDocument(Gradient(100, 50));
    CMainFrame* frame = world.Frame();

    struct Step {
        unsigned id;
        float zoom;
        const char* pane;
    } steps[] = {
        {ID_ZOOM_IN, 1.5f, " 150 %"},  {ID_ZOOM_IN, 2, " 200 %"},   {ID_ZOOM_IN, 4, " 400 %"},
        {ID_ZOOM_IN, 8, " 800 %"},     {ID_ZOOM_IN, 16, "1600 %"},  {ID_ZOOM_NORMAL, 1, "1600 %"},
        {ID_ZOOM_OUT, 0.75f, "75.0 %"}, {ID_ZOOM_OUT, 0.5f, "50.0 %"}, {ID_ZOOM_OUT, 0.25f, "25.0 %"},
        {ID_ZOOM_OUT, 0.125f, "12.5 %"}, {ID_ZOOM_IN, 0.25f, "  25 %"},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(frame->SendCommand(s.id)) << s.pane;
        EXPECT_EQ(doc->GetZoom(), s.zoom);
        EXPECT_EQ(world.Pane(2), s.pane);
        const QImage& shown = doc->GetSnapshot();
        EXPECT_EQ(world.View(doc)->GetTotalSize(),
                  CSize(static_cast<int>(shown.width() * s.zoom), static_cast<int>(shown.height() * s.zoom)));
    }
    // At the limits the commands are disabled; 1:1 only when not at 1.
    doc->SetZoom(16);
    EXPECT_FALSE(frame->IsCommandEnabled(ID_ZOOM_IN));
    doc->SetZoom(0.125f);
    EXPECT_FALSE(frame->IsCommandEnabled(ID_ZOOM_OUT));
    doc->SetZoom(1);
    EXPECT_FALSE(frame->IsCommandEnabled(ID_ZOOM_NORMAL));

    // Stretch mode disables all three and keeps the zoom.
    doc->SetZoom(2);
    ASSERT_TRUE(frame->SendCommand(ID_STRETCH_MODE));
    EXPECT_EQ(frame->QueryCommand(ID_STRETCH_MODE).m_nCheck, 1);
    for (unsigned id : {ID_ZOOM_IN, ID_ZOOM_OUT, ID_ZOOM_NORMAL}) EXPECT_FALSE(frame->IsCommandEnabled(id));
    EXPECT_EQ(doc->GetZoom(), 2);
}

TEST(ImageDocument, SaveAsRoundTripsKeepThePixels)
{
    ImageDocWorld world;
    for (const Format& f : kFormats) {
        if (!f.lossless) continue;
        SCOPED_TRACE(f.ext);
        auto original = PictureFor(f.type);
        CFaceImage probe(*original);
        if (!probe.Save(world.Path("probe").toUtf8().constData(), f.type)) continue; // no writer yet
        CDemoDoc* doc = world.NewDocument(PictureFor(f.type));
        world.dialogAnswer = world.Path(QString("saved.") + f.ext);
        ASSERT_TRUE(doc->DoSave(CString(), true));
        EXPECT_EQ(doc->GetPathName().str(), world.dialogAnswer.toStdString());
        CFaceImage back(world.dialogAnswer.toUtf8().constData(), f.type);
        ASSERT_TRUE(back.IsValid()) << back.GetLastError();
        EXPECT_TRUE(SamePixels(back, *original));
        // No temporary file is left beside the target.
        EXPECT_EQ(QDir(world.Path("")).entryList(QStringList() << ".saved*", QDir::Hidden | QDir::Files).size(), 0);
    }
}

TEST(ImageDocument, SaveAsProposesANameFromTheTitle)
{
    ImageDocWorld world;
    struct Case {
        const char* title;
        int type;
        const char* proposed;
    } cases[] = {
        {"Orvane1", FORMAT_UNKNOWN, "Orvane1.bmp"},      // no type: the dialog's default, BMP
        {"Scan 3", FORMAT_JPG, "Scan 3.jpg"},
        {"a/b", FORMAT_WBMP, "UntitledImage.wbmp"},       // the whole extension
        {"100%", FORMAT_PNG, "UntitledImage.png"},
    };
    for (const Case& c : cases) {
        CDemoDoc* doc = world.NewDocument(Gradient(4, 4));
        doc->GetPicture()->SetType(c.type);
        doc->SetTitle(c.title);
        world.proposed.clear();
        EXPECT_FALSE(doc->DoSave(CString(), true)); // the user cancels
        ASSERT_EQ(world.proposed.size(), 1u);
        EXPECT_EQ(QFileInfo(QString::fromStdString(world.proposed[0])).fileName().toStdString(), c.proposed);
        EXPECT_EQ(world.dialogFilters, 15); // save direction: no WMF EMF
    }
}

TEST(ImageDocument, TrueColourGifIsWrittenAfterAWarning)
{
    ImageDocWorld world;
    CDemoDoc* doc = world.NewDocument(Gradient(20, 10));
    world.dialogAnswer = world.Path("true.gif");
    ASSERT_TRUE(doc->DoSave(CString(), true));
    ASSERT_EQ(world.messages.size(), 1u);
    EXPECT_EQ(world.messages[0].rfind("The image will be saved as a true color GIF!", 0), 0u);
    CFaceImage back(world.dialogAnswer.toUtf8().constData(), FORMAT_GIF);
    EXPECT_TRUE(back.IsValid()) << back.GetLastError();
}

TEST(ImageDocument, NewEmptyDocumentHasNoPictureCommands)
{
    ImageDocWorld world;
    CMainFrame* frame = world.Frame();
    frame->StatusBar()->SetPaneText(4, "untouched");
    ASSERT_TRUE(frame->SendCommand(ID_FILE_NEW));
    Pump();
    auto* doc = dynamic_cast<CDemoDoc*>(frame->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->HasPicture());
    for (unsigned id : {ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_EDIT_UNDO, ID_EDIT_REDO})
        EXPECT_FALSE(frame->IsCommandEnabled(id)) << id;
    doc->UpdateStatusBar();
    EXPECT_EQ(world.Pane(4), "untouched");
    EXPECT_FALSE(doc->DoSave(CString(), true));
}

TEST(ImageDocument, FailedSaveKeepsTheOldFileByteForByte)
{
    ImageDocWorld world;
    const QString target = world.Path("keep.bmp");
    ASSERT_TRUE(WriteFixture(target, FORMAT_BMP));
    const QByteArray before = FileBytes(target);
    CDemoDoc* doc = world.NewDocument(Gradient(300, 300)); // far larger than the old file

    // The disk "fills up" in the middle of the write.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    world.dialogAnswer = target;
    const bool saved = doc->DoSave(CString(), true);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(saved);
    EXPECT_EQ(FileBytes(target), before);
    ASSERT_FALSE(world.messages.empty());
    EXPECT_NE(world.messages.back().find("keep.bmp"), std::string::npos) << world.messages.back();
    EXPECT_EQ(QDir(world.Path("")).entryList(QStringList() << ".keep.bmp*", QDir::Hidden | QDir::Files).size(), 0)
        << "no temporary file is left";

    // A folder that does not exist, and a name without a picture extension.
    world.messages.clear();
    world.dialogAnswer = world.Path("missing/new.bmp");
    EXPECT_FALSE(doc->DoSave(CString(), true));
    world.dialogAnswer = world.Path("keep.txt");
    EXPECT_FALSE(doc->DoSave(CString(), true));
    EXPECT_FALSE(QFile::exists(world.Path("keep.txt")));
    ASSERT_EQ(world.messages.size(), 2u);
    EXPECT_NE(world.messages[1].find("keep.txt"), std::string::npos);
    EXPECT_TRUE(doc->GetPathName().IsEmpty());
}

TEST(ImageDocument, SaveAsOntoASpecialFileIsRefusedAndALinkKeepsPointing)
{
    ImageDocWorld world;
    char pattern[] = "/tmp/orvane-save-XXXXXX";  // short: a socket path has a small limit
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    ASSERT_TRUE(MakeFifo(dir + "/fifo.bmp"));
    ASSERT_TRUE(MakeSocketNode(dir + "/socket.bmp"));
    ASSERT_EQ(symlink("/dev/null", (dir + "/null.bmp").c_str()), 0);
    CDemoDoc* doc = world.NewDocument(Gradient(8, 8));

    const struct {
        const char* name;
        mode_t type;
        const char* kind;
    } refused[] = {
        {"fifo.bmp", S_IFIFO, "named pipe"},
        {"socket.bmp", S_IFSOCK, "socket"},
        {"null.bmp", S_IFLNK, "device"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        world.messages.clear();
        world.dialogAnswer = QString::fromStdString(dir + "/" + c.name);
        EXPECT_FALSE(doc->DoSave(CString(), true));  // returns at once: nothing opens the pipe
        ASSERT_EQ(world.messages.size(), 1u);
        EXPECT_NE(world.messages[0].find(c.name), std::string::npos) << world.messages[0];
        EXPECT_NE(world.messages[0].find(c.kind), std::string::npos) << world.messages[0];
        EXPECT_EQ(NodeType(dir + "/" + c.name), c.type);
    }
    EXPECT_EQ(LinkTarget(dir + "/null.bmp"), "/dev/null");

    // A link to a picture: the picture is replaced, the link still names it.
    ASSERT_TRUE(WriteFixture(QString::fromStdString(dir + "/real.bmp"), FORMAT_BMP));
    ASSERT_EQ(symlink("real.bmp", (dir + "/link.bmp").c_str()), 0);
    CDemoDoc* other = world.NewDocument(Gradient(30, 20));
    world.dialogAnswer = QString::fromStdString(dir + "/link.bmp");
    ASSERT_TRUE(other->DoSave(CString(), true)) << (world.messages.empty() ? "" : world.messages.back());
    EXPECT_EQ(LinkTarget(dir + "/link.bmp"), "real.bmp");
    CFaceImage back((dir + "/real.bmp").c_str(), FORMAT_BMP);
    EXPECT_EQ(back.GetWidth(), 30);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 5u) << "no temporary file is left";
    std::filesystem::remove_all(dir);
}

TEST(ImageDocument, OpeningANamedPipeIsRefusedAtOnceWithAMessage)
{
    ImageDocWorld world;
    const QString pipe = world.Path("pipe.bmp");
    ASSERT_TRUE(MakeFifo(pipe.toStdString()));
    CDemoDoc* doc = nullptr;
    {
        const FifoRelease release(pipe.toStdString(), std::chrono::seconds(2));
        doc = world.Open(pipe);
        EXPECT_FALSE(release.Released()) << "the open waited for a writer";
    }
    EXPECT_EQ(doc, nullptr);
    ASSERT_EQ(world.messages.size(), 1u);
    EXPECT_NE(world.messages[0].find("pipe.bmp"), std::string::npos) << world.messages[0];
    EXPECT_NE(world.messages[0].find("named pipe"), std::string::npos) << world.messages[0];
}

// Saving over a file replaces it through a new file; the new one keeps the
// old one's mode, and its owner and group as far as this process may set them.
TEST(ImageDocument, SaveAsOverAFileKeepsItsOwnerGroupAndMode)
{
    ImageDocWorld world;
    const std::string path = world.Path("theirs.bmp").toStdString();
    ASSERT_TRUE(WriteFixture(QString::fromStdString(path), FORMAT_BMP));
    uid_t owner = geteuid();
    gid_t group = getegid();
    if (geteuid() == 0) {
        owner = group = 65534;  // nobody, nogroup
    } else {
        // Anyone may hand a file of theirs to another group they are in.
        std::vector<gid_t> groups(static_cast<size_t>(std::max(getgroups(0, nullptr), 0)));
        groups.resize(static_cast<size_t>(std::max(getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
        for (gid_t g : groups)
            if (g != group) {
                group = g;
                break;
            }
    }
    ASSERT_EQ(chown(path.c_str(), owner, group), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);

    CDemoDoc* doc = world.NewDocument(Gradient(30, 20));
    world.dialogAnswer = QString::fromStdString(path);
    ASSERT_TRUE(doc->DoSave(CString(), true)) << (world.messages.empty() ? "" : world.messages.back());
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    CFaceImage back(path.c_str(), FORMAT_BMP);
    EXPECT_EQ(back.GetWidth(), 30);
}

// Set-user-ID and set-group-ID bits pass to the new file only with the owner
// and the group they were granted by. The saver is another user (root acting
// as nobody, keeping its saved id to come back); the files are writable to it.
TEST(ImageDocument, SaveAsOverASetIdFileKeepsTheBitsOnlyWithItsOwnerAndGroup)
{
    if (geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    constexpr uid_t kSaver = 65534, kOther = 4321;  // nobody; a user of nothing
    const struct {
        const char* name;
        bool asSaver;  // else root saves
        uid_t owner;
        gid_t group;
        mode_t mode;
        uid_t newOwner;
        gid_t newGroup;
        mode_t newMode;
    } cases[] = {
        // Only the group kept: the file is the saver's now.
        {"setuid.bmp", true, kOther, kSaver, 04775, kSaver, kSaver, 0775},
        {"setgid.bmp", true, kOther, kSaver, 02775, kSaver, kSaver, 0775},
        // Neither kept.
        {"both.bmp", true, kOther, kOther, 06777, kSaver, kSaver, 0777},
        // Both kept: the saver's own file, and root saving anyone's.
        {"own.bmp", true, kSaver, kSaver, 06775, kSaver, kSaver, 06775},
        {"root.bmp", false, kOther, kOther, 06755, kOther, kOther, 06755},
    };
    ImageDocWorld world;
    char pattern[] = "/tmp/orvane-setid-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);  // the saver replaces files in it
    std::vector<gid_t> groups(static_cast<size_t>(std::max(getgroups(0, nullptr), 0)));
    groups.resize(static_cast<size_t>(std::max(getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        ASSERT_TRUE(WriteFixture(QString::fromStdString(path), FORMAT_BMP));
        ASSERT_EQ(chown(path.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);

        CDemoDoc* doc = world.NewDocument(Gradient(30, 20));
        world.messages.clear();
        world.dialogAnswer = QString::fromStdString(path);
        bool saved = false;
        if (c.asSaver) {
            ASSERT_EQ(setgroups(0, nullptr), 0);
            ASSERT_EQ(setresgid(kSaver, kSaver, 0), 0);
            ASSERT_EQ(setresuid(kSaver, kSaver, 0), 0);
            saved = doc->DoSave(CString(), true);
            ASSERT_EQ(setresuid(0, 0, 0), 0);
            ASSERT_EQ(setresgid(0, 0, 0), 0);
            ASSERT_EQ(setgroups(groups.size(), groups.data()), 0);
        } else {
            saved = doc->DoSave(CString(), true);
        }
        ASSERT_TRUE(saved) << (world.messages.empty() ? "" : world.messages.back());
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.newOwner);
        EXPECT_EQ(st.st_gid, c.newGroup);
        EXPECT_EQ(st.st_mode & 07777, c.newMode) << std::oct << (st.st_mode & 07777);
        CFaceImage back(path.c_str(), FORMAT_BMP);
        EXPECT_EQ(back.GetWidth(), 30);
    }
    std::filesystem::remove_all(dir);
}

// The temporary file beside the target must fit where the target's name fits.
TEST(ImageDocument, SaveAsWorksUpToTheLongestFileName)
{
    ImageDocWorld world;
    const std::string dir = world.Path("long").toStdString();
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    std::string wide;  // three bytes a character: a cut must not split one
    while (wide.size() < 249) wide += "\xE8\x84\xB8";
    const std::string names[] = {
        std::string(244, 'a') + ".bmp",  // 248 bytes
        std::string(251, 'b') + ".bmp",  // 255 bytes, the longest
        wide + "xx.bmp",                 // 255 bytes
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        const std::string path = dir + "/" + name;
        for (int width : {30, 40}) {  // a new file, then over it
            world.messages.clear();
            CDemoDoc* doc = world.NewDocument(Gradient(width, 20));
            world.dialogAnswer = QString::fromStdString(path);
            ASSERT_TRUE(doc->DoSave(CString(), true)) << (world.messages.empty() ? "" : world.messages.back());
            CFaceImage back(path.c_str(), FORMAT_BMP);
            EXPECT_EQ(back.GetWidth(), width) << back.GetLastError();
        }
    }
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, std::size(names)) << "no temporary file is left";
}

TEST(ImageDocument, ClosingWhileAWorkerRunsWaitsForItWithoutBlocking)
{
    ImageDocWorld world;
    CDemoDoc* doc = world.NewDocument(Gradient(16, 16));
    QPointer<CDemoDoc> alive(doc);
    std::atomic<bool> release{false};
    std::atomic<long> sawEscape{0};
    doc->RunOperation({.id = 0, .run = [&](CFaceImage& picture, OpRun&) {
                           while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                           sawEscape = picture.GetEscape();
                       }});
    ASSERT_TRUE(doc->IsWorkerRunning());
    CMainFrame* frame = world.Frame();
    EXPECT_FALSE(frame->IsCommandEnabled(ID_EDIT_UNDO));
    EXPECT_FALSE(frame->IsCommandEnabled(ID_FILE_SAVE_AS));
    EXPECT_TRUE(frame->IsCommandEnabled(ID_ZOOM_IN)); // display state only

    world.View(doc)->GetParentFrame()->close(); // returns at once
    Pump();
    EXPECT_TRUE(alive);
    release = true;
    // At least ten seconds for what takes a few milliseconds unloaded.
    for (int i = 0; i < 2000 && alive; ++i) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(alive);
    EXPECT_EQ(sawEscape, 1);
}
