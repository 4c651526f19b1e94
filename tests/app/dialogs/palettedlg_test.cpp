// The palette dialog: the grid's geometry and painting, editing an entry or
// its alpha, loading with the messages of each outcome, and saving without
// ever damaging the file it replaces.
#include "dialogtestsupport.h"

#include "app/dialogs/colordialog.h"
#include "app/dialogs/palettedlg.h"
#include "app/dialogs/palettefile.h"
#include "tests/support/specialfiles.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// Sets the count to n and entries 0..n-1 to grey i with alpha 128. Entry 5 becomes {5,5,5,128},
// which the load test uses to tell whether a load changed anything.
void Grey(CPaletteDlg& dlg, int n)
{
    dlg.m_nNumColors = n;
    for (int i = 0; i < n; ++i) dlg.m_palette[i] = RGBQUAD{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 128};
}

QByteArray Read(const QString& path)
{
    QFile f(path);
    // An unreadable file yields an empty array, so comparisons fail rather than crash.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A fatal assertion in a void helper returns only from Write; the calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Answers the palette file prompt with a path.
class FilePrompt {
public:
    explicit FilePrompt(QString answer)
    {
        // Records whether each prompt was for opening (true) or saving (false), writes the answer
        // into name, and reports a cancel when the answer is empty.
        m_prev = SetPromptPaletteFileHook([answer, this](CString& name, bool open) {
            opens.push_back(open);
            name = CString(answer.toStdString());
            return !answer.isEmpty();
        });
    }
    // Restores the previous hook so later code gets the earlier prompt back.
    ~FilePrompt() { SetPromptPaletteFileHook(m_prev); }
    std::vector<bool> opens;

private:
    PromptPaletteFileHook m_prev;
};

} // namespace

TEST(PaletteDlg, CellsAndHitTestsFollowTheGrid)
{
    CPaletteDlg dlg;
    Grey(dlg, 40);
    // Cell 0 spans 14..25 and entry 17 (row 1, column 1) spans 26..37, so cells sit 12 pixels
    // apart, 16 to a row.
    EXPECT_EQ(dlg.CellRect(0), CRect(14, 14, 25, 25));
    EXPECT_EQ(dlg.CellRect(17), CRect(26, 26, 37, 37));
    struct Case {
        int x, y, entry;
    };
    const Case cases[] = {
        {14, 14, 0},  {25, 14, 0},  {24, 25, 0},   {26, 14, 1},  {13, 20, -1}, {20, 13, -1},
        {205, 14, 15}, {206, 14, -1}, {14, 38, 32}, {98, 38, 39}, {110, 38, -1}, {14, 50, -1},
    };
    // Worked example: (98 − 14) / 12 = 7 in row 2 gives 32 + 7 = 39. At x 110 the column is 8, so
    // entry 40, which is past the 40 colours and gives −1. x 206 falls past column 15, and y 50
    // falls in row 3, entry 48.
    for (const Case& c : cases) EXPECT_EQ(dlg.HitTest(c.x, c.y), c.entry) << c.x << "," << c.y;
}

TEST(PaletteDlg, PointerShowsTheEntryAndDoubleClickEditsColourOrAlpha)
{
    CPaletteDlg dlg;
    Grey(dlg, 16);
    dlg.m_palette[0] = RGBQUAD{30, 20, 10, 128};
    std::vector<COLORREF> offered;
    auto prev = CColorDialog::SetModalHook([&](CColorDialog& c) {
        offered.push_back(c.GetColor());
        c.SetColor(RGB(200, 10, 10));
        return IDOK;
    });
    ModalAnswer answer([&](CImageDlg& d) {
        // RGBQUAD stores blue, green, red, reserved, so {30,20,10,128} shows as R 10, G 20, B 30,
        // A 128.
        dlg.OnMouseMove(25, 20);  // one pixel right of the first cell
        EXPECT_EQ(dlg.m_info->text(), " I : 0, RGBA : 10, 20, 30, 128");
        dlg.OnMouseMove(5, 5);  // outside: the text stays
        EXPECT_EQ(dlg.m_info->text(), " I : 0, RGBA : 10, 20, 30, 128");

        // With alpha edited the cell shows its alpha as grey.
        dlg.m_checkEditAlpha->click();
        // With alpha editing on, cell 0 paints its alpha 128 as grey, and that grey is what the
        // colour dialog is offered. The chosen RGB(200,10,10) leaves the colour bytes and sets the
        // alpha to 200.
        const QImage grid = dlg.m_grid->grab().toImage();
        EXPECT_EQ(grid.pixelColor(19, 19), QColor(128, 128, 128));
        dlg.OnDoubleClick(19, 19);
        EXPECT_EQ(dlg.m_palette[0], (RGBQUAD{30, 20, 10, 200}));

        dlg.m_checkEditAlpha->click();
        // 19 + 24 is two 12-pixel cells over, entry 2, painted in its own colour {2,2,2}. The
        // chosen RGB(200,10,10) is stored as blue 10, green 10, red 200, and the alpha is kept.
        EXPECT_EQ(dlg.m_grid->grab().toImage().pixelColor(19 + 24, 19), QColor(2, 2, 2));
        dlg.OnDoubleClick(19 + 24, 19);  // entry 2
        EXPECT_EQ(dlg.m_palette[2], (RGBQUAD{10, 10, 200, 128}));
        d.m_btnOK->click();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The hook is restored only after DoModal, while the captured vector is still alive.
    CColorDialog::SetModalHook(prev);
    EXPECT_EQ(offered, (std::vector<COLORREF>{RGB(128, 128, 128), RGB(2, 2, 2)}));
    // The last double-clicked entry stays selected, and any edit marks the dialog changed.
    EXPECT_EQ(dlg.m_bChanged, 1);
    EXPECT_EQ(dlg.m_nSelected, 2);
    EXPECT_EQ(dlg.m_nLoadOption, 1);
}

TEST(PaletteDlg, LoadingShowsOneMessagePerOutcomeAndRefusalsChangeNothing)
{
    QTemporaryDir dir;
    RGBQUAD big[256];
    // The blue byte equals the index, so a loaded entry 5 reads {5,1,2,3}, which differs from
    // Grey's {5,5,5,128}.
    for (int i = 0; i < 256; ++i) big[i] = RGBQUAD{std::uint8_t(i), 1, 2, 3};
    const std::vector<std::uint8_t> riff = EncodeRiffPalette(big, 256);
    std::string jasc = "JASC-PAL\r\n0100\r\n16\r\n";
    for (int i = 0; i < 16; ++i) jasc += "1 2 3\r\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        std::vector<std::string> messages;
        bool changed;
    };
    // Cutting 5 bytes from the JASC text removes "2 3\r\n" and leaves the last entry as "1 ", so
    // it reads as truncated.
    const Case cases[] = {
        {"jasc of the same count", QByteArray::fromStdString(jasc), {}, true},
        {"riff of 256 into 16", QByteArray(reinterpret_cast<const char*>(riff.data()), int(riff.size())),
         {"Warning: numcolors doesn't match"}, true},
        {"jasc written in lower case", QByteArray("jasc-PAL\n0100\n16\n"), {"Unknown contents!"}, false},
        {"jasc cut short", QByteArray::fromStdString(jasc.substr(0, jasc.size() - 5)), {"Truncated palette file!"},
         false},
        {"riff of 300", [&] {
             QByteArray b(reinterpret_cast<const char*>(riff.data()), int(riff.size()));
             // Bytes 22–23 hold the little-endian colour count; 300 is 0x012C.
             b[22] = char(300 & 0xFF);
             b[23] = char(300 >> 8);
             return b;
         }(),
         {"Too much colors!"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case rewrites the same file in the temporary folder.
        const QString path = dir.filePath("p.pal");
        Write(path, c.bytes);
        MessageLog log;
        FilePrompt prompt(path);
        CPaletteDlg dlg;
        Grey(dlg, 16);
        ModalAnswer answer([&](CImageDlg& d) {
            dlg.m_btnLoad->click();
            d.m_btnOK->click();
        });
        dlg.DoModal();
        // Exactly one prompt, and it was for opening.
        EXPECT_EQ(prompt.opens, std::vector<bool>{true});
        EXPECT_EQ(log.texts, c.messages);
        EXPECT_EQ(dlg.m_bChanged, c.changed ? 1 : 0);
        if (!c.changed) EXPECT_EQ(dlg.m_palette[5], (RGBQUAD{5, 5, 5, 128}));
        else EXPECT_NE(dlg.m_palette[5], (RGBQUAD{5, 5, 5, 128}));
    }
    // A file that cannot be read, or a cancelled prompt: nothing at all.
    for (const QString& answer : {dir.filePath("missing.pal"), QString()}) {
        // A path that does not exist, then an empty answer that stands for a cancelled prompt.
        MessageLog log;
        FilePrompt prompt(answer);
        CPaletteDlg dlg;
        Grey(dlg, 16);
        // Called directly, without a modal run, since no buttons are needed.
        dlg.OnLoadPalette();
        EXPECT_TRUE(log.texts.empty());
        EXPECT_EQ(dlg.m_bChanged, 0);
    }
}

TEST(PaletteDlg, SavingWritesTheRiffPaletteThatLoadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("two.pal");
    FilePrompt prompt(path);
    CPaletteDlg dlg;
    dlg.m_nNumColors = 2;
    dlg.m_palette[0] = RGBQUAD{1, 2, 3, 4};
    dlg.m_palette[1] = RGBQUAD{5, 6, 7, 8};
    dlg.OnSavePalette();
    // A save prompts once, and not for opening.
    EXPECT_EQ(prompt.opens, std::vector<bool>{false});
    const QByteArray bytes = Read(path);
    // The 36 bytes hold a 24-byte header, two 4-byte records and 4 trailing bytes. The RIFF size
    // is 36 − 8 = 28, and the data chunk's 16 bytes run from offset 20 to the end.
    ASSERT_EQ(bytes.size(), 36);
    EXPECT_EQ(bytes[4], 28);
    EXPECT_EQ(bytes[16], 16);

    CPaletteDlg other;
    other.m_nNumColors = 2;
    MessageLog log;
    // The count matches, so loading back raises no warning.
    other.LoadPaletteFile(CString(path.toStdString()));
    EXPECT_TRUE(log.texts.empty());
    EXPECT_EQ(other.m_palette[1], (RGBQUAD{5, 6, 7, 8}));
}

TEST(PaletteDlg, SavingOntoANamedPipeIsRefusedAndLeavesIt)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("pipe.pal").toStdString();
    ASSERT_TRUE(MakeFifo(path));
    MessageLog log;
    CPaletteDlg dlg;
    Grey(dlg, 16);
    // The save must show one message that mentions the named pipe, and it must leave the node a
    // FIFO.
    dlg.SavePaletteFile(CString(path));
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_NE(log.texts[0].find("named pipe"), std::string::npos) << log.texts[0];
    EXPECT_EQ(NodeType(path), static_cast<mode_t>(S_IFIFO));
    // Listing hidden and system entries too must find only the pipe, so no other file was made in
    // the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"pipe.pal"});
}

TEST(PaletteDlg, AFailedSaveLeavesTheOldFileAsItWasAndNoTemporary)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("old.pal");
    RGBQUAD two[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    const std::vector<std::uint8_t> old = EncodeRiffPalette(two, 2);
    Write(path, QByteArray(reinterpret_cast<const char*>(old.data()), int(old.size())));

    // Files may not grow beyond 100 bytes: the 256-colour palette cannot be
    // written, while the old file stays readable.
    rlimit saved{};
    // The current limit is saved so it can be restored after the save.
    getrlimit(RLIMIT_FSIZE, &saved);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which would end the process; ignoring it makes the
    // write fail with EFBIG, "File too large", instead.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // A 256-colour palette needs 28 + 4 × 256 = 1052 bytes, far over the 100-byte limit; the old
    // 36-byte file is under it.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    MessageLog log;
    CPaletteDlg dlg;
    Grey(dlg, 256);
    dlg.SavePaletteFile(CString(path.toStdString()));

    // The limit and handler are restored before any assertion, so a failing ASSERT cannot leave
    // them lowered.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_NE(log.texts[0].find(path.toStdString()), std::string::npos) << log.texts[0];
    EXPECT_NE(log.texts[0].find("File too large"), std::string::npos) << log.texts[0];
    // The old bytes must be intact and old.pal the only file left, so a save may not cut the
    // target short before the new content is complete.
    EXPECT_EQ(Read(path), QByteArray(reinterpret_cast<const char*>(old.data()), int(old.size())));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.pal"});

    // A folder that does not exist: the message names the path and reason.
    MessageLog again;
    // A path whose folders do not exist must show the system reason text.
    dlg.SavePaletteFile(CString(dir.filePath("no/such/folder.pal").toStdString()));
    ASSERT_EQ(again.texts.size(), 1u);
    EXPECT_NE(again.texts[0].find("No such file or directory"), std::string::npos) << again.texts[0];
}
