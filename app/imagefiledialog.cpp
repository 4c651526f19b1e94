/*
 * Builds a widget-based file dialog for image files with a preview column beside the dialog's own
 * controls: a pane, a preview check box and four info lines. Each selection change clears the
 * preview and queues the path. StartPreviewJob runs at most one preview job at a time on the given
 * job runner, and OnPreviewReady installs a result only when no newer selection or release came in
 * meanwhile, then starts any queued path. The preview picture, its bitmap, the check box state and
 * the modal hook are file-wide statics shared by every dialog. Filters arrive as bar- or
 * NUL-separated description and pattern pairs and are indexed from 1.
 */
#include "app/imagefiledialog.h"

#include "platform/image/faceimage.h"
#include "app/imagepreview.h"
#include "app/imagetypes.h"
#include "app/previewjob.h"
#include "platform/image/qtconvert.h"
#include "platform/ui/msgbox.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The picture of the selected file and the bitmap painted from it; one of
// each for the whole run, as at most one dialog is open at a time.
CFaceImage& PreviewImage()
{
    static CFaceImage image;
    return image;
}
// Empty whenever no preview is shown; the pane tests it to decide whether to draw.
QImage s_hbmPreview;

// Previews never keep more than this many pixels on the long side, so that
// painting a huge picture stays cheap.
constexpr int kPreviewCap = 1024;

// When set, DoModal calls it instead of showing the dialog.
CImageFileDialog::ModalHook s_modalHook;

QString QtFilter(const CString& description, const CString& patterns)
{
    CString list = patterns;
    // Semicolons become spaces: "*.jpg;*.bmp" is shown as "*.jpg *.bmp".
    list.Replace(';', ' ');
    QString text = QString::fromUtf8(description.GetString());
    // For the pair "所有文件 (*.*)" and "*.*", the text already ends with " (*.*)" and is kept as it
    // is.
    QString shown = " (" + QString::fromUtf8(list.GetString()) + ")";
    // A description that already names its patterns keeps them once.
    return text.endsWith(shown) ? text : text + shown;
}

// "text|patterns|text|patterns||" into pairs.
std::vector<std::pair<CString, CString>> SplitBarFilter(const CString& filter)
{
    std::vector<std::pair<CString, CString>> pairs;
    QStringList parts = QString::fromUtf8(filter.GetString()).split('|');
    // "A|*.a|B|*.b||" splits into A, *.a, B, *.b and two empty parts; the loop makes two pairs and
    // stops at the empty description.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        pairs.emplace_back(CString(parts[i].toStdString()), CString(parts[i + 1].toStdString()));
    }
    return pairs;
}

// The description NUL patterns NUL list of the type table into pairs.
std::vector<std::pair<CString, CString>> SplitNulFilter(const CString& list)
{
    std::vector<std::pair<CString, CString>> pairs;
    const std::string& s = list.str();
    size_t pos = 0;
    while (pos < s.size()) {
        size_t a = s.find('\0', pos);
        // A list whose last pair lacks its closing NUL loses that pair.
        if (a == std::string::npos) break;
        size_t b = s.find('\0', a + 1);
        if (b == std::string::npos) break;
        pairs.emplace_back(CString(s.substr(pos, a - pos)), CString(s.substr(a + 1, b - a - 1)));
        pos = b + 1;
    }
    return pairs;
}

} // namespace

bool CImageFileDialog::s_bPreview = true;

CPreviewPane::CPreviewPane(QWidget* parent) : QWidget(parent)
{
    setFixedSize(180, 154);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

bool CPreviewPane::HasBitmap() { return !s_hbmPreview.isNull(); }

void CPreviewPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (s_hbmPreview.isNull()) return;

    const CRect pane(1, 1, width() - 1, height() - 1);
    CFaceImage& image = PreviewImage();
    CRect fitted = ImagePreview::FitRect(pane, image.GetWidth(), image.GetHeight());
    CSize size = ImagePreview::ScaledSize(image.GetWidth(), image.GetHeight(), fitted);
    // The picture is resampled only when its size differs from the fitted size, and the bitmap is
    // rebuilt from it only when resampling succeeds.
    if (size.cx != image.GetWidth() || size.cy != image.GetHeight()) {
        if (image.Resample(size.cx, size.cy, 1)) s_hbmPreview = ToQImage(image);
    }
    painter.drawImage(QRect(fitted.left, fitted.top, fitted.Width(), fitted.Height()), s_hbmPreview);
}

CImageFileDialog::CImageFileDialog(bool open, const CString& defaultExt, const CString& fileName, unsigned flags,
                                   const CString& filter, QWidget* parent)
    : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Only an open dialog with OFN_FILEMUSTEXIST insists on an existing file.
    setFileMode(open && (flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Overwriting is confirmed only with OFN_OVERWRITEPROMPT.
    setOption(QFileDialog::DontConfirmOverwrite, !(flags & OFN_OVERWRITEPROMPT));
    setWindowTitle("打开图像");
    // Only names to save take the default extension: a file chosen to open
    // is the file the user picked, extension or not.
    if (!open && !defaultExt.IsEmpty()) setDefaultSuffix(QString::fromUtf8(defaultExt.GetString()));

    auto pairs = SplitBarFilter(filter);
    // With no usable bar filter, the dialog still offers all files.
    if (pairs.empty()) pairs.emplace_back("所有文件 (*.*)", "*.*");
    SetFilters(pairs);

    if (!fileName.IsEmpty()) {
        QFileInfo info(QString::fromUtf8(fileName.GetString()));
        // Only a name containing '/' moves the dialog to its folder; a bare name is just
        // preselected.
        if (info.dir().exists() && fileName.Find('/') >= 0) setDirectory(info.dir());
        selectFile(info.fileName());
    }

    // The pane stands to the right of the dialog's own controls.
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->addWidget(new QLabel("图像", box));
    m_pPane = new CPreviewPane(box);
    column->addWidget(m_pPane);
    m_pPreviewBox = new QCheckBox("预览", box);
    column->addWidget(m_pPreviewBox);
    for (QLabel*& line : m_pInfo) {
        line = new QLabel(box);
        line->setMinimumWidth(180);
        column->addWidget(line);
    }
    column->addStretch();
    // When the layout is not a grid, the preview column is never placed; otherwise it takes a new
    // column spanning every row.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(box, 0, grid->columnCount(), grid->rowCount(), 1);

    // Dialog ready: drop a bitmap left from before; the box takes the remembered state.
    ReleasePreview();
    m_pPreviewBox->setChecked(s_bPreview);
    connect(this, &QFileDialog::currentChanged, this, &CImageFileDialog::OnSelectionChanged);
    connect(m_pPreviewBox, &QCheckBox::clicked, this, &CImageFileDialog::OnPreviewClicked);
}

CImageFileDialog::~CImageFileDialog() = default;

void CImageFileDialog::SetFilters(const std::vector<std::pair<CString, CString>>& filters)
{
    m_filters.clear();
    QStringList list;
    for (const auto& [description, patterns] : filters) {
        m_filters.push_back(QtFilter(description, patterns));
        list << m_filters.back();
    }
    setNameFilters(list);
}

void CImageFileDialog::SetFilterIndex(int index)
{
    // Indices are 1-based; one outside 1 to the filter count is ignored.
    if (index >= 1 && index <= GetFilterCount()) selectNameFilter(m_filters[index - 1]);
}

int CImageFileDialog::GetFilterIndex() const
{
    auto it = std::find(m_filters.begin(), m_filters.end(), selectedNameFilter());
    return it == m_filters.end() ? 1 : static_cast<int>(it - m_filters.begin()) + 1;
}

CString CImageFileDialog::GetPathName() const
{
    QStringList files = selectedFiles();
    return files.isEmpty() ? CString() : CString(files.front().toStdString());
}

CString CImageFileDialog::InfoLine(int line) const
{
    return line >= 0 && line < 4 ? CString(m_pInfo[line]->text().toStdString()) : CString();
}

CImageFileDialog::ModalHook CImageFileDialog::SetModalHook(ModalHook hook)
{
    // Returns the previous hook so the caller can put it back.
    std::swap(s_modalHook, hook);
    return hook;
}

int CImageFileDialog::DoModal()
{
    // With a hook set, the dialog is never shown and the hook's value is the result.
    int result = s_modalHook ? s_modalHook(*this) : (exec() == QDialog::Accepted ? IDOK : IDCANCEL);
    // File confirmed or dialog gone: the bitmap is not needed any more.
    ReleasePreview();
    return result;
}

void CImageFileDialog::ReleasePreview()
{
    s_hbmPreview = QImage();
    // Bumping the generation makes a job still running drop its result in OnPreviewReady.
    ++m_nGeneration;
    // Also forgets a path queued behind a running job.
    m_bPreviewWaiting = false;
}

void CImageFileDialog::SetInfoLines(const CString& width, const CString& height, const CString& colours,
                                    const CString& size)
{
    const CString* texts[4] = {&width, &height, &colours, &size};
    for (int i = 0; i < 4; ++i) m_pInfo[i]->setText(QString::fromUtf8(texts[i]->GetString()));
}

void CImageFileDialog::OnSelectionChanged(const QString& path)
{
    ReleasePreview();
    if (!m_pPreviewBox->isChecked()) return;
    // Until the new preview is ready the lines must not describe the previous file.
    SetInfoLines("", "", "", "");
    m_pPane->update();
    m_previewPath = path;
    m_bPreviewWaiting = true;
    StartPreviewJob();
}

void CImageFileDialog::StartPreviewJob()
{
    // One job at a time: while one runs, the path stays queued and OnPreviewReady starts it
    // afterwards. Without a runner, no preview is ever made.
    if (!m_bPreviewWaiting || !m_pJobs || m_previewJob.IsRunning()) return;
    m_bPreviewWaiting = false;
    // Captured so the result can be matched against the generation current when it arrives.
    const unsigned generation = m_nGeneration;
    // The path is copied into the job, so later selections cannot change what it reads.
    m_pJobs->Start(
        m_previewJob, this, [path = m_previewPath] { return MakePreview(path, kPreviewCap); },
        [this, generation](PreviewResult result) { OnPreviewReady(generation, std::move(result)); });
}

void CImageFileDialog::OnPreviewReady(unsigned generation, PreviewResult result)
{
    if (generation == m_nGeneration) {
        PreviewImage() = std::move(result.image);
        s_hbmPreview = std::move(result.bitmap);
        m_pPane->update();
        // A failed preview still installs its picture and bitmap but leaves the info lines empty,
        // as OnSelectionChanged cleared them.
        if (result.ok)
            SetInfoLines(ImagePreview::WidthText(result.width), ImagePreview::HeightText(result.height),
                         ImagePreview::ColourText(result.bpp), ImagePreview::FileSizeText(result.fileSize));
    }
    // Starts the newest queued path, if there is one.
    StartPreviewJob();
}

void CImageFileDialog::OnPreviewClicked(bool checked)
{
    s_bPreview = checked;
    if (checked) {
        QStringList files = selectedFiles();
        // Turning preview on previews the current selection at once.
        if (!files.isEmpty()) OnSelectionChanged(files.front());
        return;
    }
    ReleasePreview();
    m_pPane->update();
    SetInfoLines("", "", "", "");
}

bool PromptForFacePicture(CString& path, QWidget* parent, CJobRunner* previewJobs)
{
    // The bar filter yields a single pair, shown as its text followed by " (*.jpg *.bmp *.pcx
    // *.tif)".
    CImageFileDialog dialog(true, CString(), CString(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                            "图像文件(.jpg;;.bmp;.pcx;.tif)|*.jpg;*.bmp;*.pcx;*.tif||", parent);
    dialog.SetPreviewJobs(previewJobs);
    if (dialog.DoModal() != IDOK) return false;
    path = dialog.GetPathName();
    // An empty selection counts as no choice.
    return !path.IsEmpty();
}

bool PromptForImageFileName(CString& fileName, unsigned /*titleId*/, unsigned flags, bool open, int* type,
                            CJobRunner& previewJobs)
{
    // A null or zero type starts from type 1.
    int preset = type && *type != 0 ? *type : 1;
    CString ext = ImageTypes::DefaultExtensionOfType(preset);
    CImageFileDialog dialog(open, ext, fileName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | flags);
    dialog.SetPreviewJobs(&previewJobs);
    dialog.setWindowTitle(open ? "打开图像" : "保存图像");
    // Replaces whatever filter list the constructor set.
    dialog.SetFilters(SplitNulFilter(ImageTypes::BuildFilterString(open)));
    int index = ImageTypes::FilterIndexOfType(preset, open);
    // ImageTypes indices are 0-based and negative when not found, while the dialog's are 1-based,
    // so a miss selects the first filter.
    dialog.SetFilterIndex(index < 0 ? 1 : index + 1);

    if (dialog.DoModal() != IDOK) return false;
    fileName = dialog.GetPathName();
    // Converted back to a 0-based index for ImageTypes.
    if (type) *type = ImageTypes::TypeOfFilterIndex(dialog.GetFilterIndex() - 1, open);
    return true;
}
