/*
 * Builds the parameter dialog and moves values between its public members and its controls. The
 * caller sets the members, and exec runs OnInitDialog to fill the components list and show the
 * members. accept copies the controls back and closes only when every number parses. A click on
 * the KPCA box or a new kernel choice reads the controls into the members, switches the three
 * kernel parameter fields on or off for that kernel, and writes the members back.
 */
#include "modules/recognizer/recogparadlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// List position equals the kernel type and the measure index.
const char* const kKernelLines[] = {
    "0 --- linear:  u'*v",
    "1 --- polynomial (gamma*u'*v+coef0)^degree",
    "2 --- rbf exp(-gamma*|u-v|^2)",
    "3 --- sigmoid tanh(gamma*u'*v)+coef0)",
};
// The trailing blank in "Euclidean " is shown as it stands.
const char* const kMeasureNames[] = {
    "CityBlock", "Euclidean ", "Covariance", "Correlation", "MahCosine",
    "YamborAngle", "YamborDistance", "MahL1", "MahL2", "LDASoft",
};

QLineEdit* NewEdit(const char* name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    return edit;
}

QComboBox* NewList(const char* name)
{
    auto* list = new QComboBox;
    list->setObjectName(name);
    return list;
}

// An index outside the list, such as -1 or a component number beyond the sample count, clears the
// selection instead of picking an entry.
void Select(QComboBox* list, int index) { list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1); }

// A prompt like the class library's, then the malformed field takes the focus.
bool Refuse(QLineEdit* edit, const char* prompt)
{
    QMessageBox::warning(edit->window(), QApplication::applicationDisplayName(), QString::fromUtf8(prompt));
    edit->setFocus();
    edit->selectAll();
    return false;
}

// Leading and trailing blanks are ignored. On failure value keeps its old content, and the field
// is refused and focused.
bool ReadDouble(QLineEdit* edit, double& value)
{
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    if (!ok) return Refuse(edit, "Please enter a number.");
    value = v;
    return true;
}

// toInt rejects a fraction, so "2.5" in the degree field is refused.
bool ReadInt(QLineEdit* edit, int& value)
{
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    if (!ok) return Refuse(edit, "Please enter an integer.");
    value = v;
    return true;
}

// Up to fifteen significant digits in the shortest form, so 0.1 shows as "0.1" and not with
// trailing zeros.
QString DoubleText(double v) { return QString::number(v, 'g', 15); }

}  // namespace

CRecogParaDlg::CRecogParaDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("识别算法参数设置"));

    m_checkKPCA = new QCheckBox(QStringLiteral("KPCA"));
    m_checkKPCA->setObjectName("kpca");
    m_comboKernel = NewList("kernel");
    for (const char* line : kKernelLines) m_comboKernel->addItem(QString::fromUtf8(line));
    m_editDegree = NewEdit("degree");
    m_editGamma = NewEdit("gamma");
    m_editCoef0 = NewEdit("coef0");
    m_comboComponents = NewList("components");
    m_comboMeasure = NewList("measure");
    for (const char* name : kMeasureNames) m_comboMeasure->addItem(QString::fromUtf8(name));
    m_editThreshold = NewEdit("threshold");

    auto* group = new QGroupBox(QString::fromUtf8("KPCA参数"));
    auto* kernelGrid = new QGridLayout(group);
    kernelGrid->addWidget(new QLabel(QString::fromUtf8("核类型")), 0, 0);
    kernelGrid->addWidget(m_comboKernel, 0, 1, 1, 5);
    kernelGrid->addWidget(new QLabel(QStringLiteral("degree")), 1, 0);
    kernelGrid->addWidget(m_editDegree, 1, 1);
    kernelGrid->addWidget(new QLabel(QStringLiteral("gamma")), 1, 2);
    kernelGrid->addWidget(m_editGamma, 1, 3);
    kernelGrid->addWidget(new QLabel(QStringLiteral("coef0")), 1, 4);
    kernelGrid->addWidget(m_editCoef0, 1, 5);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QString::fromUtf8("主成分数")), 0, 0);
    grid->addWidget(m_comboComponents, 0, 1);
    grid->addWidget(new QLabel(QString::fromUtf8("距离测度")), 0, 2);
    grid->addWidget(m_comboMeasure, 0, 3);
    grid->addWidget(new QLabel(QString::fromUtf8("距离阈值")), 1, 0);
    grid->addWidget(m_editThreshold, 1, 1);

    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QString::fromUtf8("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QString::fromUtf8("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CRecogParaDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CRecogParaDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_checkKPCA);
    layout->addWidget(group);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    // The size hint, widened to at least 410 pixels, becomes a fixed size, so the user cannot
    // resize the dialog.
    setFixedSize(sizeHint().expandedTo(QSize(410, 0)));

    // Only the user's actions count as changes, as the list is also set from the members.
    connect(m_checkKPCA, &QCheckBox::clicked, this, [this] { OnKernelChange(); });
    connect(m_comboKernel, &QComboBox::activated, this, [this] { OnKernelChange(); });
    // Nothing in the dialog clears this flag again.
    connect(m_comboComponents, &QComboBox::activated, this, [this] { m_bComponentsChosen = true; });
}

void CRecogParaDlg::OnInitDialog()
{
    // The components list is still empty here, so its selection is cleared; EnableControls below
    // writes the members again once the list has entries.
    UpdateData(false);
    m_comboComponents->clear();
    // Entry i - 1 shows i, so the stored index is the component count minus one; with zero samples
    // the list stays empty.
    for (int i = 1; i <= m_nSamples; ++i) m_comboComponents->addItem(QString::asprintf("%d", i));
    EnableControls();
}

int CRecogParaDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

bool CRecogParaDlg::UpdateData(bool saveAndValidate)
{
    if (!saveAndValidate) {
        m_checkKPCA->setChecked(m_bKPCA);
        m_editCoef0->setText(DoubleText(m_coef0));
        m_editDegree->setText(QString::number(m_degree));
        Select(m_comboKernel, m_nKernel);
        Select(m_comboMeasure, m_nMeasure);
        Select(m_comboComponents, m_nComponentIndex);
        m_editGamma->setText(DoubleText(m_gamma));
        m_editThreshold->setText(DoubleText(m_threshold));
        return true;
    }
    m_bKPCA = m_checkKPCA->isChecked();
    // Returns at the first malformed field: fields read before it are already stored, and later
    // ones keep their old member values.
    if (!ReadDouble(m_editCoef0, m_coef0) || !ReadInt(m_editDegree, m_degree)) return false;
    // currentIndex gives -1 when no entry is selected, and that value is stored as it is.
    m_nKernel = m_comboKernel->currentIndex();
    m_nMeasure = m_comboMeasure->currentIndex();
    m_nComponentIndex = m_comboComponents->currentIndex();
    return ReadDouble(m_editGamma, m_gamma) && ReadDouble(m_editThreshold, m_threshold);
}

void CRecogParaDlg::EnableControls()
{
    m_comboKernel->setEnabled(m_bKPCA);
    if (!m_bKPCA) {
        // With KPCA off all three fields are disabled; with KPCA on and a kernel outside 0..3,
        // their enabled state is left as it was.
        for (QLineEdit* edit : {m_editDegree, m_editGamma, m_editCoef0}) edit->setEnabled(false);
    } else if (m_nKernel >= 0 && m_nKernel <= 3) {
        // degree, gamma, coef0 for linear, polynomial, rbf and sigmoid.
        static const bool kEnabled[4][3] = {{false, false, false}, {true, true, true}, {false, true, false}, {false, true, true}};
        m_editDegree->setEnabled(kEnabled[m_nKernel][0]);
        m_editGamma->setEnabled(kEnabled[m_nKernel][1]);
        m_editCoef0->setEnabled(kEnabled[m_nKernel][2]);
    }
    // Rewrites every control from the members, so numbers come back in DoubleText form; for
    // example "2.50" shows as "2.5".
    UpdateData(false);
}

void CRecogParaDlg::OnKernelChange()
{
    // The controls are read first so EnableControls sees the new box state and kernel. After a
    // malformed number is prompted for, the rewrite in EnableControls puts that field's stored
    // member value back.
    UpdateData(true);
    EnableControls();
}

void CRecogParaDlg::accept()
{
    // The dialog stays open while any field is malformed.
    if (UpdateData(true)) QDialog::accept();
}
