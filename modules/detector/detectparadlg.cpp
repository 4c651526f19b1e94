/*
 * Builds the detection parameters dialog by hand, placing each control in dialog units and
 * connecting its buttons and check boxes to handlers. UpdateData moves values between the public
 * members and the controls. The caller fills the members before exec. The first show copies the
 * members into the controls, each browse or check handler first takes the controls back into the
 * members, and OK takes them once more before closing. CSvmFaceDetector::ParaSet drives this
 * cycle: it copies the current parameters in and, after OK, passes the members on to
 * AcceptParameters.
 */
#include "modules/detector/detectparadlg.h"

#include "modules/detector/svmfacedetector.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Dialog units of the layout, in pixels.
constexpr int kUnitX = 2;
constexpr int kUnitY = 2;

// Multiplies every coordinate by the unit size, so left = 12 becomes 24 pixels. A nonzero id
// becomes the decimal object name so the control can be found by its id; id 0 leaves the control
// unnamed.
template <typename W>
W* Place(W* widget, int left, int top, int width, int height, int id = 0)
{
    widget->setGeometry(left * kUnitX, top * kUnitY, width * kUnitX, height * kUnitY);
    if (id) widget->setObjectName(QString::number(id));
    return widget;
}

// CString and QString are converted through UTF-8 in both directions.
QString ToQ(const CString& s) { return QString::fromUtf8(s.GetString()); }
CString FromQ(const QString& s) { return CString(s.toUtf8().toStdString()); }

}  // namespace

CDetectParaDlg::CDetectParaDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("检测算法参数设置"));
    // The size is fixed at 406 x 262 pixels, matching the unit-scaled layout.
    setFixedSize(203 * kUnitX, 131 * kUnitY);
    Place(new QLabel(QStringLiteral("第一层模型文件"), this), 12, 4, 57, 8);
    auto* browseFirst = Place(new QPushButton(QStringLiteral("浏览..."), this), 155, 16, 32, 14, IDC_BROWSE_FIRST);
    m_editFirst = Place(new QLineEdit(this), 12, 16, 131, 14, IDC_FIRST_MODEL);
    Place(new QLabel(QStringLiteral("PCA文件"), this), 12, 72, 35, 11);
    m_checkPca = Place(new QCheckBox(QStringLiteral("特征降维"), this), 58, 70, 73, 10, IDC_USE_PCA);
    m_editPca = Place(new QLineEdit(this), 12, 84, 131, 14, IDC_PCA_PATH);
    m_browsePca = Place(new QPushButton(QStringLiteral("浏览..."), this), 155, 84, 32, 14, IDC_BROWSE_PCA);
    m_checkMask = Place(new QCheckBox(QStringLiteral("掩图"), this), 106, 3, 32, 10, IDC_USE_MASK);
    Place(new QLabel(QStringLiteral("第二层模型文件"), this), 12, 35, 57, 8);
    auto* browseSecond = Place(new QPushButton(QStringLiteral("浏览..."), this), 155, 49, 32, 14, IDC_BROWSE_SECOND);
    m_editSecond = Place(new QLineEdit(this), 12, 49, 131, 14, IDC_SECOND_MODEL);
    auto* ok = Place(new QPushButton(QStringLiteral("确定"), this), 111, 110, 32, 14, 1);
    auto* cancel = Place(new QPushButton(QStringLiteral("取消"), this), 155, 110, 32, 14, 2);
    // Makes Enter press OK.
    ok->setDefault(true);

    connect(browseFirst, &QPushButton::clicked, this, [this] { OnBrowseFirstModel(); });
    connect(m_browsePca, &QPushButton::clicked, this, [this] { OnBrowsePcaFile(); });
    connect(m_checkPca, &QCheckBox::clicked, this, [this] { OnCheckPca(); });
    connect(browseSecond, &QPushButton::clicked, this, [this] { OnBrowseSecondModel(); });
    connect(m_checkMask, &QCheckBox::clicked, this, [this] { OnCheckMask(); });
    connect(ok, &QPushButton::clicked, this, &CDetectParaDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CDetectParaDlg::reject);
}

// showEvent runs on every show; the flag lets only the first show fill the controls, so showing
// the dialog again keeps what the user typed.
void CDetectParaDlg::showEvent(QShowEvent* event)
{
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CDetectParaDlg::OnInitDialog()
{
    // The dialog shows the caller's values, the PCA choice included, so OK
    // without changes changes nothing.
    UpdateData(false);
    // When PCA is off, the path edit and its browse button are disabled.
    EnablePcaControls(m_usePca);
}

void CDetectParaDlg::UpdateData(bool saveAndValidate)
{
    if (saveAndValidate) {
        m_pcaPath = FromQ(m_editPca->text());
        m_usePca = m_checkPca->isChecked();
        m_firstModelPath = FromQ(m_editFirst->text());
        m_secondModelPath = FromQ(m_editSecond->text());
        m_useMask = m_checkMask->isChecked();
    } else {
        m_editPca->setText(ToQ(m_pcaPath));
        m_checkPca->setChecked(m_usePca);
        m_editFirst->setText(ToQ(m_firstModelPath));
        m_editSecond->setText(ToQ(m_secondModelPath));
        m_checkMask->setChecked(m_useMask);
    }
}

// The members take the control values before the dialog closes; Cancel goes through reject and
// leaves the members as the caller set them.
void CDetectParaDlg::accept()
{
    UpdateData(true);
    QDialog::accept();
}

void CDetectParaDlg::EnablePcaControls(bool enable)
{
    m_editPca->setEnabled(enable);
    m_browsePca->setEnabled(enable);
}

// Reading all controls brings m_usePca up to date with the new check state before the PCA controls
// are enabled or disabled.
void CDetectParaDlg::OnCheckPca()
{
    UpdateData(true);
    EnablePcaControls(m_usePca);
}

// Only syncs the members; no control changes here.
void CDetectParaDlg::OnCheckMask() { UpdateData(true); }

CString CDetectParaDlg::ChooseFile(const QString& filter, const QString& suffix, const QString& title)
{
    // Text typed into the edits is kept: the members take it before the
    // chosen file is shown.
    UpdateData(true);
    // AnyFile accepts a name of a file that does not exist yet, and no starting directory is
    // given.
    QFileDialog dialog(this, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    // A cancel or an empty selection gives an empty CString, which the browse handlers treat as no
    // change.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return CString();
    return FromQ(dialog.selectedFiles().first());
}

void CDetectParaDlg::OnBrowseFirstModel()
{
    const CString path = ChooseFile(QStringLiteral("Model Files (*.mdl)"), QStringLiteral("mdl"), QStringLiteral("打开模型文件"));
    // An empty result keeps the previous path.
    if (path.IsEmpty()) return;
    m_firstModelPath = path;
    // Rewrites every control from the members; these already hold the typed text, because
    // ChooseFile took it before opening the file dialog.
    UpdateData(false);
}

void CDetectParaDlg::OnBrowseSecondModel()
{
    const CString path = ChooseFile(QStringLiteral("Model Files (*.mdl)"), QStringLiteral("mdl"), QStringLiteral("打开模型文件"));
    if (path.IsEmpty()) return;
    m_secondModelPath = path;
    UpdateData(false);
}

void CDetectParaDlg::OnBrowsePcaFile()
{
    const CString path = ChooseFile(QStringLiteral("PCA Files (*.pca)"), QStringLiteral("pca"), QStringLiteral("打开PCA文件"));
    if (path.IsEmpty()) return;
    m_pcaPath = path;
    UpdateData(false);
}

// The detector's parameter command lives with its dialog: the detector core
// itself has no user interface.
void CSvmFaceDetector::ParaSet()
{
    // Without a QApplication no dialog can be shown, so the user gets a message instead, which
    // goes to stderr when there is no QApplication.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        ShowDetectorMessage("检测算法参数设置 needs the graphical user interface");
        return;
    }
    const DetectParameter& current = Parameters();
    CDetectParaDlg dlg(QApplication::activeWindow());
    dlg.m_firstModelPath = current.firstModelPath;
    dlg.m_secondModelPath = current.secondModelPath;
    dlg.m_useMask = current.useMask;
    dlg.m_usePca = current.usePca;
    dlg.m_pcaPath = current.pcaPath;
    // Cancelling leaves the detector's parameters untouched.
    if (dlg.exec() != QDialog::Accepted) return;
    DetectParameter p;
    p.firstModelPath = dlg.m_firstModelPath;
    p.secondModelPath = dlg.m_secondModelPath;
    p.useMask = dlg.m_useMask;
    p.usePca = dlg.m_usePca;
    p.pcaPath = dlg.m_pcaPath;
    AcceptParameters(p);
}
