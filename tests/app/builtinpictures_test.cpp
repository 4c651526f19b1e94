// The application's picture commands: built-in pictures, the computed
// pattern and the two demonstration files.
#include "tests/support/apptestsupport.h"

#include "app/commandids.h"
#include "app/demodoc.h"
#include "platform/image/qtconvert.h"
#include "platform/ui/doctemplate.h"
#include "platform/image/faceimage.h"
#include "platform/ui/msgbox.h"

#include <QDir>
#include <QFile>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {
struct MessageLog {
    std::vector<std::string> texts;
    MessageBoxHook old;
    MessageLog()
    {
        old = SetMessageBoxHook([this](const CString& text, unsigned) {
            texts.emplace_back(text.GetString());
            return IDOK;
        });
    }
    ~MessageLog() { SetMessageBoxHook(old); }
};

// The current directory, where the demonstration files go, for one test.
struct InDirectory {
    QString old = QDir::currentPath();
    explicit InDirectory(const QString& dir) { QDir::setCurrent(dir); }
    ~InDirectory() { QDir::setCurrent(old); }
};

CDemoDoc* Last(ProgramRun& run)
{
    auto docs = run.app->ImageTemplate()->GetDocuments();
    return docs.empty() ? nullptr : static_cast<CDemoDoc*>(docs.back());
}

size_t DocumentCount(ProgramRun& run)
{
    return run.app->ImageTemplate()->GetDocuments().size();
}
}  // namespace

TEST(BuiltInPictures, EachCommandOpensItsPictureUnderACountedTitle)
{
    ProgramDir dir;
    ProgramRun run;
    MessageLog log;
    struct Case {
        unsigned id;
        const char* title;
        int type, width, height;
    } cases[] = {
        {ID_LOAD_BITMAP_RESOURCE, "BITMAP Resource Image %d", FORMAT_BMP, 240, 180},
        {ID_LOAD_ICON_RESOURCE, "Icon Resource Image %d", FORMAT_ICO, 32, 32},
        {ID_LOAD_GIF_RESOURCE, "GIF Resource Image %d", FORMAT_GIF, 200, 150},
        {ID_LOAD_PNG_RESOURCE, "PNG Resource Image %d", FORMAT_PNG, 240, 180},
        {ID_LOAD_TIF_RESOURCE, "TIF Resource Image %d", FORMAT_TIF, 256, 256},
    };
    int number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(run.Frame()->SendCommand(c.id));
        CDemoDoc* doc = Last(run);
        ASSERT_NE(doc, nullptr);
        CString title;
        title.Format(c.title, number++);
        EXPECT_EQ(doc->GetTitle(), title);
        ASSERT_TRUE(doc->HasPicture());
        EXPECT_EQ(doc->GetPicture()->GetType(), c.type);
        EXPECT_EQ(doc->GetPicture()->GetWidth(), c.width);
        EXPECT_EQ(doc->GetPicture()->GetHeight(), c.height);
        // The view has the picture to paint.
        EXPECT_EQ(doc->GetSnapshot().size(), QSize(c.width, c.height));
    }
    EXPECT_TRUE(log.texts.empty());
    EXPECT_EQ(run.app->Services().ImageNumber(), number);

    // The program carries no second JPEG picture: the error, no window, and
    // the counter stays.
    const size_t before = DocumentCount(run);
    run.Frame()->SendCommand(ID_LOAD_JPEG_RESOURCE);
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_NE(log.texts[0].find("IDR_JPG2"), std::string::npos) << log.texts[0];
    EXPECT_EQ(DocumentCount(run), before);
    EXPECT_EQ(run.app->Services().ImageNumber(), number);
}

TEST(BuiltInPictures, ComputedPatternFollowsItsFormula)
{
    ProgramDir dir;
    ProgramRun run;
    run.Frame()->SendCommand(ID_CREATE_FROM_ARRAY);
    CDemoDoc* doc = Last(run);
    ASSERT_TRUE(doc && doc->HasPicture());
    EXPECT_EQ(doc->GetTitle(), "CreateFromArray Image 1");
    const CFaceImage& pic = *doc->GetPicture();
    ASSERT_EQ(pic.GetWidth(), 256);
    ASSERT_EQ(pic.GetHeight(), 256);
    ASSERT_TRUE(pic.AlphaIsValid());
    // Buffer row j is kit row j (no flip); red = 256 - ceil(j/2) - ceil(k/2),
    // alpha = 128 + floor(j/2) - ceil(k/2), both mod 256; blue and green
    // their complements.
    struct Px {
        int j, k;
    } cases[] = {{0, 0}, {1, 1}, {10, 3}, {255, 255}, {0, 255}, {200, 7}, {255, 0}};
    for (const Px& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.j << " column " << c.k);
        const int red = ((256 - (c.j + 1) / 2 - (c.k + 1) / 2) % 256 + 256) % 256;
        const int alpha = ((128 + c.j / 2 - (c.k + 1) / 2) % 256 + 256) % 256;
        const RGBQUAD q = pic.GetPixelColor(c.k, c.j, true);
        EXPECT_EQ(q.rgbRed, red);
        EXPECT_EQ(q.rgbBlue, 255 - red);
        EXPECT_EQ(q.rgbGreen, 255 - alpha);
        EXPECT_EQ(q.rgbReserved, alpha);
    }
}

// The demonstration files go to the current directory: the program
// directory here.
class DemoFiles : public testing::Test {
protected:
    // Runs the command; the one message it showed ("" for none or several).
    std::string Said(unsigned id)
    {
        log.texts.clear();
        run.Frame()->SendCommand(id);
        return log.texts.size() == 1 ? log.texts[0] : std::string();
    }

    ProgramDir dir;
    ProgramRun run;
    MessageLog log;
    InDirectory here{dir.Path("")};
};

TEST_F(DemoFiles, MultiPageFileNeedsTheMissingJpegPicture)
{
    const std::string said = Said(ID_MULTIPAGE_TIF);
    EXPECT_NE(said.find("IDR_JPG2"), std::string::npos) << said;
    EXPECT_FALSE(QFile::exists(dir.Path("multipage.tif")));
    EXPECT_EQ(DocumentCount(run), 0u);
}

TEST_F(DemoFiles, AnimationIsWrittenWithItsFramesCommentAndLoops)
{
    ASSERT_EQ(Said(ID_ANIMATED_GIF), "file ani.gif saved to disk");

    QFile file(dir.Path("ani.gif"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Frames: the picture, +22, +44, +66, +44, +22, the picture; the +66
    // frame stays twice as long. The colour at (0, 0) is see-through.
    const int delays[7] = {22, 22, 22, 44, 22, 22, 22};
    std::vector<QImage> shown;
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        CFaceImage frame;
        frame.SetFrame(i);
        ASSERT_TRUE(frame.Decode(reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size(), FORMAT_GIF))
            << frame.GetLastError();
        EXPECT_EQ(frame.GetNumFrames(), 7);
        EXPECT_EQ(frame.GetFrameDelay(), delays[i]);
        EXPECT_EQ(frame.GetDisposalMethod(), 2);
        // Premultiplied: see-through pixels compare equal whatever colour they hold.
        shown.push_back(ToQImage(frame).convertToFormat(QImage::Format_ARGB32_Premultiplied));
        EXPECT_EQ(qAlpha(shown.back().pixel(0, shown.back().height() - 1)), 0);
    }
    EXPECT_EQ(shown[0], shown[6]);
    EXPECT_EQ(shown[1], shown[5]);
    EXPECT_EQ(shown[2], shown[4]);
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_NE(shown[2], shown[3]);
    // Comment extension and the NETSCAPE2.0 block with the loop count 3.
    EXPECT_TRUE(bytes.contains(QByteArray("\x21\xFE\x0Aimage demo\x00", 14)));
    EXPECT_TRUE(bytes.contains(QByteArray("NETSCAPE2.0\x03\x01\x03\x00", 15)));
}

TEST_F(DemoFiles, AnimationThatCannotBeWrittenIsSaid)
{
    // A current directory that was removed takes no file, even for root.
    ASSERT_TRUE(QDir(dir.Path("")).mkdir("gone"));
    InDirectory gone(dir.Path("gone"));
    ASSERT_TRUE(QDir(dir.Path("")).rmdir("gone"));
    const std::string said = Said(ID_ANIMATED_GIF);
    EXPECT_NE(said.find("ani.gif"), std::string::npos) << said;
    EXPECT_EQ(said.find("saved"), std::string::npos) << said;
}
