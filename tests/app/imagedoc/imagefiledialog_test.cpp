// The file dialog's preview pane and the image file prompt.
#include "tests/support/imagedoctestsupport.h"

#include "app/imagetypes.h"

#include <QCheckBox>

#include <gtest/gtest.h>

TEST(ImageFileDialog, PreviewShowsTheSelectedPictureAndItsFacts)
{
    QTemporaryDir dir;
    const QString colour = dir.path() + "/colour.bmp";
    const QString grey = dir.path() + "/grey.bmp";
    const QString text = dir.path() + "/readme.txt";
    ASSERT_TRUE(Gradient(640, 480)->Save(colour.toUtf8().constData(), FORMAT_BMP));
    auto g = Gradient(30, 60);
    g->GrayScale();
    ASSERT_TRUE(g->Save(grey.toUtf8().constData(), FORMAT_BMP));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("text");
    f.close();

    CImageFileDialog::s_bPreview = true;
    CImageFileDialog dialog(true);
    EXPECT_TRUE(dialog.PreviewBox()->isChecked());
    EXPECT_EQ(dialog.GetFilterCount(), 1); // "所有文件 (*.*)" without a caller's filter

    dialog.OnSelectionChanged(colour);
    EXPECT_TRUE(CPreviewPane::HasBitmap());
    EXPECT_EQ(dialog.InfoLine(0), "宽: 640 象素");
    EXPECT_EQ(dialog.InfoLine(1), "高: 480 象素");
    EXPECT_EQ(dialog.InfoLine(2), "颜色: 16M ");
    EXPECT_EQ(dialog.InfoLine(3), ("文件大小: " + std::to_string(QFileInfo(colour).size() >> 10) + " Kb").c_str());
    dialog.Pane()->grab(); // paints the fitted picture

    dialog.OnSelectionChanged(grey);
    EXPECT_EQ(dialog.InfoLine(2), "颜色: 256");

    // A file that is no picture clears the lines and the bitmap.
    dialog.OnSelectionChanged(text);
    EXPECT_FALSE(CPreviewPane::HasBitmap());
    EXPECT_EQ(dialog.InfoLine(0), "");

    // Clearing the box: no preview, and the next dialog starts cleared.
    dialog.OnSelectionChanged(colour);
    dialog.PreviewBox()->click();
    EXPECT_FALSE(CPreviewPane::HasBitmap());
    EXPECT_EQ(dialog.InfoLine(0), "");
    dialog.OnSelectionChanged(colour);
    EXPECT_FALSE(CPreviewPane::HasBitmap());
    CImageFileDialog next(true);
    EXPECT_FALSE(next.PreviewBox()->isChecked());
    CImageFileDialog::s_bPreview = true;
}

TEST(ImageFileDialog, PromptPreselectsAndReportsTheType)
{
    QTemporaryDir dir;
    int filters = 0, preset = 0;
    QString answer = dir.path() + "/out.png";
    int choose = 0;
    auto previous = CImageFileDialog::SetModalHook([&](CImageFileDialog& d) {
        filters = d.GetFilterCount();
        preset = d.GetFilterIndex();
        if (choose) d.SetFilterIndex(choose);
        d.selectFile(answer);
        return IDOK;
    });

    struct Case {
        bool open;
        int type;     // preselected
        int filters;
        int preset;   // 1-based entry shown
        int choose;   // entry the user picks, 0 none
        int reported;
    } cases[] = {
        {true, 0, 16, 2, 0, 1},     // nothing given: BMP
        {true, -1, 16, 1, 0, -1},   // "Supported files"
        {false, 14, 15, 15, 0, 14}, // PNM is the last save entry
        {false, 10, 15, 1, 0, -1},  // WMF cannot be saved: first entry
        {false, 4, 15, 5, 1, -1},   // the user picks "Supported files"
    };
    for (const Case& c : cases) {
        int type = c.type;
        choose = c.choose;
        CString name;
        ASSERT_TRUE(PromptForImageFileName(name, 0, 0, c.open, &type));
        EXPECT_EQ(filters, c.filters);
        EXPECT_EQ(preset, c.preset) << c.type;
        EXPECT_EQ(type, c.reported) << c.type;
        EXPECT_EQ(name.str(), answer.toStdString());
    }
    CImageFileDialog::SetModalHook([](CImageFileDialog&) { return IDCANCEL; });
    CString name("keep");
    int type = 3;
    EXPECT_FALSE(PromptForImageFileName(name, 0, 0, false, &type));
    EXPECT_EQ(type, 3);
    CImageFileDialog::SetModalHook(previous);
}
