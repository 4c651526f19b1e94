/*
 * Edits a palette of up to 256 entries, shown as a grid of cells painted by a private child widget
 * that forwards painting, pointer moves and double clicks to the dialog. Moving over a cell shows
 * its index and RGBA; double-clicking opens the colour chooser for that entry or its alpha;
 * loading and saving go through a file prompt that a hook can replace. Every edit or successful
 * load sets m_bChanged and repaints the grid. m_palette and m_nNumColors are not reset on opening,
 * so they keep the values set before the dialog opens.
 */
#include "app/dialogs/palettedlg.h"

#include "app/dialogs/colordialog.h"
#include "app/dialogs/palettefile.h"
#include "app/imagefiledialog.h"
#include "app/safesave.h"
#include "platform/image/faceimage.h"
#include "platform/ui/iconbutton.h"
#include "platform/ui/msgbox.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// When set, PromptPaletteFile calls this instead of showing a file dialog.
PromptPaletteFileHook s_promptHook;

// The grid's surface: paints the cells and hands the pointer to the dialog.
class PaletteGrid : public QWidget {
public:
    explicit PaletteGrid(CPaletteDlg* dialog) : QWidget(dialog), m_dialog(dialog)
    {
        setFixedSize(220, 220);
        // Mouse tracking delivers move events with no button pressed, so the info line follows the
        // pointer.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_dialog->PaintGrid(painter);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        m_dialog->OnMouseMove(e->position().toPoint().x(), e->position().toPoint().y());
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_dialog->OnDoubleClick(e->position().toPoint().x(), e->position().toPoint().y());
    }

private:
    CPaletteDlg* m_dialog;
};

} // namespace

CPaletteDlg::CPaletteDlg(QWidget* parent) : CImageDlg("Palette", parent)
{
    m_grid = new PaletteGrid(this);
    m_btnLoad = MakeButton("Load ...", IDI_BALL_BLUE);
    m_btnSave = MakeButton("Save ...", IDI_BALL_BLUE);
    std::vector<QRadioButton*> radios;
    m_radiosLoad = MakeRadios({"Maintain indexes", "Nearest color matching", "Error diffusion dithering"}, &radios);
    m_checkEditAlpha = new QCheckBox("Edit alpha component", this);
    m_info = new QLabel(" I = 0, RGBA = (0,0,0,0)", this);
    m_info->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    auto* options = new QGroupBox("Load Options", this);
    auto* optionColumn = new QVBoxLayout(options);
    for (QRadioButton* r : radios) optionColumn->addWidget(r);
    auto* files = new QHBoxLayout;
    files->addWidget(m_btnLoad);
    files->addWidget(m_btnSave);
    auto* right = new QVBoxLayout;
    right->addLayout(files);
    right->addWidget(options);
    right->addWidget(m_checkEditAlpha);
    right->addWidget(m_info);
    right->addStretch(1);

    // The grid sits at the dialog's origin, so its points are client points.
    auto* top = new QHBoxLayout(this);
    // No left or top margin keeps the grid at the dialog's origin, so the grid widget's points
    // equal the client points HitTest expects.
    top->setContentsMargins(0, 0, 11, 11);
    top->addWidget(m_grid, 0, Qt::AlignTop | Qt::AlignLeft);
    auto* rest = new QVBoxLayout;
    rest->setContentsMargins(0, 11, 0, 0);
    rest->addLayout(right, 1);
    top->addLayout(rest);
    QBoxLayout* buttons = MakeOkCancelColumn();
    buttons->setContentsMargins(0, 11, 0, 0);
    buttons->addStretch(1);
    top->addLayout(buttons);

    connect(m_btnLoad, &QPushButton::clicked, this, [this] { OnLoadPalette(); });
    connect(m_btnSave, &QPushButton::clicked, this, [this] { OnSavePalette(); });
    // Reads the check into m_bEditAlpha and repaints, so the cells switch between colours and
    // alpha greys at once.
    connect(m_checkEditAlpha, &QCheckBox::clicked, this, [this] {
        UpdateData(CDataExchange::Save);
        m_grid->update();
    });
}

void CPaletteDlg::OnInitDialog()
{
    CImageDlg::OnInitDialog();
    CheckRadio(m_radiosLoad, 0);
    // Each opening resets the layout: 16 columns of 11-pixel cells with a 1-pixel gap from (14,
    // 14), ending at 14 + 16 × 12 − 1 = 205, inside the frame drawn from 7 to 212.
    m_nLoadOption = 1;
    m_nGap = 1;
    m_nCellHeight = m_nCellWidth = 11;
    m_bChanged = 0;
    m_nTop = m_nLeft = 14;
    m_nSelected = -1;
    m_nColumns = 16;
}

void CPaletteDlg::DoDataExchange(CDataExchange& dx)
{
    DDX_Check(dx, m_checkEditAlpha, m_bEditAlpha);
}

void CPaletteDlg::ReadControls()
{
    const int radio = CheckedRadio(m_radiosLoad);
    // Radio index 0 to 2 becomes load option 1 to 3; a negative index keeps the previous option.
    if (radio >= 0) m_nLoadOption = radio + 1;
}

CRect CPaletteDlg::CellRect(int i) const
{
    // For example, i = 17 gives column 1, row 1: left and top are 14 + 12 = 26, right and bottom
    // are 37.
    const int column = i % m_nColumns, row = i / m_nColumns;
    const int left = m_nLeft + column * (m_nCellWidth + m_nGap);
    const int top = m_nTop + row * (m_nCellHeight + m_nGap);
    return CRect(left, top, left + m_nCellWidth, top + m_nCellHeight);
}

int CPaletteDlg::HitTest(int x, int y) const
{
    if (x < m_nLeft || y < m_nTop) return -1;
    // The gap pixel after a cell counts as that cell: x = 25 gives column (25 − 14) / 12 = 0. Rows
    // are not bounded here; the index check against m_nNumColors rejects points below the last
    // cell, and the long long keeps a large row from overflowing.
    const int column = (x - m_nLeft) / (m_nCellWidth + m_nGap);
    const int row = (y - m_nTop) / (m_nCellHeight + m_nGap);
    if (column >= m_nColumns) return -1;
    const long long index = column + static_cast<long long>(row) * m_nColumns;
    return index < m_nNumColors ? static_cast<int>(index) : -1;
}

COLORREF CPaletteDlg::CellColor(int i) const
{
    const RGBQUAD& e = m_palette[i];
    if (m_bEditAlpha) return RGB(e.rgbReserved, e.rgbReserved, e.rgbReserved);
    return RGB(e.rgbRed, e.rgbGreen, e.rgbBlue);
}

void CPaletteDlg::PaintGrid(QPainter& painter) const
{
    // The etched frame around the grid.
    const QPalette& pal = palette();
    // A dark rectangle and then a light one offset by one pixel draw the etched frame.
    const QRect frame(7, 7, 206, 206);
    painter.setPen(pal.color(QPalette::Dark));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.setPen(pal.color(QPalette::Light));
    painter.drawRect(frame.adjusted(1, 1, 0, 0));

    // The clamp keeps painting within the 256 entries of m_palette, whatever m_nNumColors holds.
    const int count = std::clamp(m_nNumColors, 0, 256);
    for (int i = 0; i < count; ++i) {
        const CRect r = CellRect(i);
        const QRect cell(r.left, r.top, r.Width(), r.Height());
        painter.fillRect(cell, ToQColor(CellColor(i)));
        // The selected cell gets a 2-pixel shadow outline inset by one pixel; the others get a
        // 1-pixel dark outline.
        const bool selected = i == m_nSelected;
        painter.setPen(QPen(pal.color(selected ? QPalette::Shadow : QPalette::Dark), selected ? 2 : 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(selected ? cell.adjusted(1, 1, -1, -1) : cell.adjusted(0, 0, -1, -1));
    }
}

void CPaletteDlg::OnMouseMove(int x, int y)
{
    const int i = HitTest(x, y);
    // Points outside any cell leave the last text in place.
    if (i < 0) return;
    const RGBQUAD& e = m_palette[i];
    m_info->setText(QString::asprintf(" I : %d, RGBA : %d, %d, %d, %d", i, e.rgbRed, e.rgbGreen, e.rgbBlue,
                                      e.rgbReserved));
}

void CPaletteDlg::OnDoubleClick(int x, int y)
{
    const int i = HitTest(x, y);
    if (i < 0) return;
    // The chooser starts from the cell's painted colour, which is the alpha grey in alpha mode.
    CColorDialog chooser(CellColor(i), nullptr, this);
    if (chooser.DoModal() != IDOK) return;
    const COLORREF c = chooser.GetColor();
    // In alpha mode, the red component of the chosen colour becomes the alpha; a grey gives its
    // level.
    if (m_bEditAlpha) m_palette[i].rgbReserved = GetRValue(c);
    else {
        m_palette[i].rgbRed = GetRValue(c);
        m_palette[i].rgbGreen = GetGValue(c);
        m_palette[i].rgbBlue = GetBValue(c);
    }
    // The edited entry becomes the selected cell.
    m_nSelected = i;
    Changed();
}

void CPaletteDlg::Changed()
{
    m_bChanged = 1;
    m_grid->update();
}

void CPaletteDlg::OnLoadPalette()
{
    CString path;
    if (PromptPaletteFile(path, true, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST))
        LoadPaletteFile(path);
}

void CPaletteDlg::OnSavePalette()
{
    CString path;
    if (PromptPaletteFile(path, false, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST))
        SavePaletteFile(path);
}

void CPaletteDlg::LoadPaletteFile(const CString& path)
{
    std::FILE* file = std::fopen(path.GetString(), "rb");
    if (!file) return;
    // At most kPaletteReadLimit bytes are read, and the buffer shrinks to what fread returned; a
    // file that cannot be opened, or a read error, returns without a message.
    std::vector<std::uint8_t> bytes(kPaletteReadLimit);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError) return;

    const PaletteReadResult result = ReadPalette(bytes.data(), bytes.size(), m_palette, m_nNumColors);
    // The count warning comes before any error message, so both can be shown.
    if (result.countMismatch) AfxMessageBox("Warning: numcolors doesn't match", MB_OK);
    // On error the dialog is not marked changed.
    if (result.error != PaletteError::None) {
        AfxMessageBox(PaletteErrorText(result.error), MB_OK);
        return;
    }
    Changed();
}

void CPaletteDlg::SavePaletteFile(const CString& path)
{
    const std::vector<std::uint8_t> bytes = EncodeRiffPalette(m_palette, m_nNumColors);
    CString error;
    const CFaceImage noReasons;
    // The write callback succeeds only when every byte of the encoded palette was written; on
    // failure the text left in error is shown.
    const bool saved = WriteReplacing(
        path, [&](std::FILE* file) { return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(); },
        noReasons, error);
    if (!saved) AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
}

PromptPaletteFileHook SetPromptPaletteFileHook(PromptPaletteFileHook hook)
{
    // Returns the previous hook, which a caller can pass back in to restore it.
    std::swap(s_promptHook, hook);
    return hook;
}

bool PromptPaletteFile(CString& fileName, bool open, unsigned flags)
{
    // A hook takes precedence and receives only the path and the open flag, not the flags.
    if (s_promptHook) return s_promptHook(fileName, open);
    QFileDialog dialog(QApplication::activeWindow(), open ? "Open file" : "Save file",
                       QString::fromUtf8(fileName.GetString()));
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilters({"*.pal (*.pal)", "*.* (*)"});
    dialog.setDefaultSuffix("pal");
    // Overwrite confirmation is on only when OFN_OVERWRITEPROMPT is in flags.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, (flags & OFN_OVERWRITEPROMPT) == 0);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    // Only the first selected file is taken.
    fileName = CString(dialog.selectedFiles().front().toStdString());
    return true;
}
