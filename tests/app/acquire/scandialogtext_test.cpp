// The scanner dialogs show what the drivers report (device names, option
// titles, messages) as written: markup is not drawn, an ampersand is no
// mnemonic.
#include "app/acquire/scandlg.h"
#include "app/acquire/scansourcedlg.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

const char* const kMarkedUp = "<b>Acme</b> <i>Scan</i> & <font color=red>Co</font>";

// The label's drawing, on white.
QImage Drawn(QLabel* label)
{
    QImage image(label->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The label looks exactly like a plain label of that text, font and size
// beside it.
bool ShowsAsWritten(QLabel* label, const QString& written)
{
    QLabel plain(label->parentWidget());
    plain.setTextFormat(Qt::PlainText);
    plain.setText(written);
    plain.setFont(label->font());
    plain.setWordWrap(label->wordWrap());
    plain.setAlignment(label->alignment());
    plain.setGeometry(label->geometry());
    return Drawn(label) == Drawn(&plain);
}

// The dialog's label that holds the text (a field's label may double its
// ampersands), null when none does.
QLabel* LabelWith(QWidget* dialog, const QString& written)
{
    dialog->show();  // laid out as the user sees it
    QCoreApplication::processEvents();
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->text() == written || label->text() == QString(written).replace("&", "&&"))
            return label;
    return nullptr;
}

}  // namespace

TEST(ScanDialogText, TheScanDialogShowsTheDevicesTextsAsWritten)
{
    CScanDlg dlg;
    const QString device = QString(kMarkedUp) + " (net:<u>1</u>)";
    const QString title = "<u>Mode</u> & more";
    const QString status = "<h1>Jammed</h1> & stopped";
    ScanOption mode;
    mode.name = "mode";
    mode.title = title.toStdString();
    mode.choices = {"<b>Color</b>", "Gray"};
    mode.value = "<b>Color</b>";
    dlg.SetDevice(device);
    dlg.SetOptions({mode});
    dlg.SetStatus(status);
    for (const QString& written : {device, title, status}) {
        SCOPED_TRACE(written.toStdString());
        QLabel* label = LabelWith(&dlg, written);
        ASSERT_TRUE(label);
        EXPECT_TRUE(ShowsAsWritten(label, written));
    }
    EXPECT_EQ(dlg.GetStatus(), status);
    EXPECT_TRUE(dlg.SetValue("mode", "<b>Color</b>"));
}

TEST(ScanDialogText, TheSourceChooserShowsTheDriversMessageAsWritten)
{
    CScanSourceDlg dlg;
    ScanDevice acme{"net:<b>1</b>", "<b>Acme</b>", "<i>Scan</i> & Co", "flatbed"};
    dlg.SetDevices({acme}, "", "");
    EXPECT_EQ(dlg.GetItemText(0), "<b>Acme</b> <i>Scan</i> & Co (net:<b>1</b>)");
    const QString error = kMarkedUp;
    dlg.SetDevices({}, "", error.toStdString());
    EXPECT_EQ(dlg.GetStatus(), error);
    QLabel* label = LabelWith(&dlg, error);
    ASSERT_TRUE(label);
    EXPECT_TRUE(ShowsAsWritten(label, error));
}

TEST(ScanDialogText, AStatusTooLongForOneLineShowsAllItsLines)
{
    CScanDlg dlg;
    dlg.SetDevice("Acme Scan (net:1)");
    dlg.SetStatus("1 page(s) scanned");
    const QString wrapping = "The scanner kept sending past the end of the page, and then some more words";
    QLabel* label = LabelWith(&dlg, "1 page(s) scanned");
    ASSERT_TRUE(label);
    dlg.SetStatus(wrapping);
    QCoreApplication::processEvents();
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_GT(label->heightForWidth(label->width()), label->fontMetrics().height() * 3 / 2) << "does not wrap";
}
