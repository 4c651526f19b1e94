/*
 * Provides the shared behaviour of the image parameter dialogs: a modal window owned by the main
 * window, one-time initialisation, the Show and Save passes of DoDataExchange, and builders that
 * place content beside an OK and Cancel column. OK runs OnOK, which saves the fields, reads radios
 * and lists through ReadControls, and accepts only when nothing was refused. A static hook, when
 * set, replaces exec so that a caller can drive the visible dialog through its controls.
 */
#include "app/dialogs/imagedlg.h"

#include "platform/ui/iconbutton.h"
#include "platform/ui/mdiframewnd.h"
#include "platform/ui/msgbox.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
CImageDlg::ModalHook s_modalHook;
}

QIcon DialogIcon(unsigned id)
{
    // Any other id gives an empty QIcon.
    switch (id) {
    case IDI_CHECK: return QIcon(":/icons/check.png");
    case IDI_CROSS: return QIcon(":/icons/cross.png");
    case IDI_BALL_RED: return QIcon(":/icons/ballred.png");
    case IDI_BALL_GREEN: return QIcon(":/icons/ballgreen.png");
    case IDI_BALL_BLUE: return QIcon(":/icons/ballblue.png");
    case IDI_BALL_GREY: return QIcon(":/icons/ballgrey.png");
    default: return QIcon();
    }
}

CImageDlg::CImageDlg(const char* caption, QWidget* parent)
    : QDialog(parent ? parent : static_cast<QWidget*>(AfxGetMainWnd()))
{
    setWindowTitle(QString::fromUtf8(caption));
    // Caption, system menu and a frame that is not resized.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
}

CImageDlg::ModalHook CImageDlg::SetModalHook(ModalHook hook)
{
    // Swapping hands the caller the previous hook so that it can be restored.
    std::swap(s_modalHook, hook);
    return hook;
}

int CImageDlg::DoModal()
{
    // OnInitDialog runs only on the first DoModal; a dialog run again keeps the controls as the
    // last run left them.
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
    if (s_modalHook) {
        // The result starts as Rejected, so a hook that neither accepts nor rejects yields
        // IDCANCEL. The dialog is shown so that its widgets act as visible ones while the hook
        // runs.
        setResult(QDialog::Rejected);
        show();
        s_modalHook(*this);
        hide();
        return result() == QDialog::Accepted ? IDOK : IDCANCEL;
    }
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

bool CImageDlg::UpdateData(CDataExchange::Mode mode)
{
    CDataExchange dx(mode);
    DoDataExchange(dx);
    // A Show pass always returns true; a save pass returns what Commit reports.
    return !dx.Saving() || dx.Commit();
}

void CImageDlg::OnInitDialog()
{
    // The fixed frame of a dialog template: the layout decides the size.
    if (layout()) layout()->setSizeConstraint(QLayout::SetFixedSize);
    UpdateData(CDataExchange::Show);
}

void CImageDlg::DoDataExchange(CDataExchange&) {}

void CImageDlg::OnOK()
{
    // A refused field returns before ReadControls, so radios and lists are not stored either and
    // the dialog stays open.
    if (!UpdateData(CDataExchange::Save)) return;
    ReadControls();
    accept();
}

CIconButton* CImageDlg::MakeButton(const char* caption, unsigned icon)
{
    auto* button = new CIconButton(QString::fromUtf8(caption), this);
    // Buttons are not auto-default, so Return triggers only OK, which is set as the default.
    button->setAutoDefault(false);
    // Room for the icon beside the caption.
    const int textWidth = button->fontMetrics().horizontalAdvance(button->text());
    // The width is the text plus 16 for an icon plus 24 of margin, and never under 75: a 30-pixel
    // caption with an icon gives max(75, 70) = 75.
    button->setMinimumSize(std::max(75, textWidth + (icon ? 16 : 0) + 24), 24);
    if (icon) button->SetButtonIcons(DialogIcon(icon), CIconButton::IconLeft);
    return button;
}

QBoxLayout* CImageDlg::MakeOkCancelColumn(unsigned okIcon, unsigned cancelIcon)
{
    m_btnOK = MakeButton("OK", okIcon);
    m_btnOK->setDefault(true);
    m_btnCancel = MakeButton("Cancel", cancelIcon);
    // OK goes through the virtual OnOK so that each subclass can validate; Cancel rejects at once
    // without reading any field.
    connect(m_btnOK, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* column = new QVBoxLayout;
    column->addWidget(m_btnOK);
    column->addWidget(m_btnCancel);
    return column;
}

QLineEdit* CImageDlg::MakeEdit(int width)
{
    auto* edit = new QLineEdit(this);
    edit->setMinimumWidth(width);
    return edit;
}

QComboBox* CImageDlg::MakeList(std::initializer_list<const char*> items)
{
    auto* list = new QComboBox(this);
    for (const char* item : items) list->addItem(QString::fromUtf8(item));
    return list;
}

QButtonGroup* CImageDlg::MakeRadios(std::initializer_list<const char*> captions, std::vector<QRadioButton*>* buttons)
{
    // A QButtonGroup is exclusive by default, and the ids follow the caption order, which is the
    // index that CheckRadio and CheckedRadio use.
    auto* group = new QButtonGroup(this);
    int id = 0;
    for (const char* caption : captions) {
        auto* radio = new QRadioButton(QString::fromUtf8(caption), this);
        group->addButton(radio, id++);
        if (buttons) buttons->push_back(radio);
    }
    return group;
}

void CImageDlg::AddRow(QGridLayout* grid, int row, const char* label, QWidget* field)
{
    grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
    grid->addWidget(field, row, 1);
}

void CImageDlg::CheckRadio(QButtonGroup* group, int index)
{
    // An index with no button, such as -1, changes nothing.
    if (QAbstractButton* b = group->button(index)) b->setChecked(true);
}

int CImageDlg::CheckedRadio(const QButtonGroup* group)
{
    return group->checkedId();
}

void CImageDlg::SetContent(QLayout* content, unsigned okIcon, unsigned cancelIcon)
{
    // This installs the dialog's top layout, so each dialog calls it once; the content takes all
    // the extra width.
    auto* top = new QHBoxLayout(this);
    top->addLayout(content, 1);
    QBoxLayout* buttons = MakeOkCancelColumn(okIcon, cancelIcon);
    buttons->addStretch(1);
    top->addLayout(buttons);
}

QLineEdit* CImageDlg::MakeSingleField(const char* label)
{
    auto* grid = new QGridLayout;
    QLineEdit* edit = MakeEdit();
    AddRow(grid, 0, label, edit);
    // The stretch row below keeps the field at the top of the content.
    grid->setRowStretch(1, 1);
    SetContent(grid);
    return edit;
}
