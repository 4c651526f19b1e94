// CImageDlg: the base of the image parameter dialogs. A command constructs a
// dialog, presets its public members, runs it with DoModal and reads the
// members after IDOK. The dialog is modal over the main window; values pass
// between members and fields through DoDataExchange.
#pragma once

#include "app/dialogs/dataexchange.h"
#include "platform/base/cstring.h"
#include "platform/ui/msgbox.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QIcon>
#include <QLineEdit>

#include <functional>
#include <initializer_list>

class CIconButton;
class QBoxLayout;
class QGridLayout;
class QRadioButton;

// The program's 16 x 16 icon resources 152..157: green check mark, red cross,
// red, green, blue and grey ball.
enum : unsigned {
    IDI_CHECK = 152,
    IDI_CROSS = 153,
    IDI_BALL_RED = 154,
    IDI_BALL_GREEN = 155,
    IDI_BALL_BLUE = 156,
    IDI_BALL_GREY = 157,
};
QIcon DialogIcon(unsigned id);

class CImageDlg : public QDialog {
    Q_OBJECT
public:
    // Without a parent the main window owns the dialog.
    explicit CImageDlg(const char* caption, QWidget* parent = nullptr);

    // IDOK or IDCANCEL. Initialises the dialog (once) and runs it, or hands it
    // to the test hook, which answers through the dialog's controls.
    int DoModal();
    // Show: members into the fields. Save: fields into the members, with the
    // refusal prompt; false when a field was refused. Quiet: the same
    // without a prompt.
    bool UpdateData(CDataExchange::Mode mode = CDataExchange::Save);

    // The OK and Cancel buttons (OK ends through OnOK).
    CIconButton* m_btnOK = nullptr;
    CIconButton* m_btnCancel = nullptr;

    using ModalHook = std::function<void(CImageDlg& dialog)>;
    static ModalHook SetModalHook(ModalHook hook);

    // Selects the radio of a group by its index and reads it back; -1 when
    // none is checked.
    static void CheckRadio(QButtonGroup* group, int index);
    static int CheckedRadio(const QButtonGroup* group);

protected:
    // Runs before the dialog is shown; the base shows the members.
    virtual void OnInitDialog();
    virtual void DoDataExchange(CDataExchange& dx);
    // The OK button: the base reads all fields and, when they are accepted,
    // the controls that are no fields (ReadControls), and closes.
    virtual void OnOK();
    // Radios, lists and checks read at OK.
    virtual void ReadControls() {}

    // Builders for the subclasses' layouts.
    CIconButton* MakeButton(const char* caption, unsigned icon);
    // OK (icon okIcon) and Cancel (cancelIcon) stacked at the top of a column.
    QBoxLayout* MakeOkCancelColumn(unsigned okIcon = IDI_BALL_GREEN, unsigned cancelIcon = IDI_BALL_RED);
    QLineEdit* MakeEdit(int width = 70);
    // A drop-down list without sorting.
    QComboBox* MakeList(std::initializer_list<const char*> items);
    // Radios in a new exclusive group, ids 0.. in order.
    QButtonGroup* MakeRadios(std::initializer_list<const char*> captions, std::vector<QRadioButton*>* buttons = nullptr);
    // "label [edit]" rows.
    void AddRow(QGridLayout* grid, int row, const char* label, QWidget* field);
    // The dialog's layout: content at the left, OK and Cancel at the right.
    void SetContent(QLayout* content, unsigned okIcon = IDI_BALL_GREEN, unsigned cancelIcon = IDI_BALL_RED);
    // A dialog of one labelled edit field.
    QLineEdit* MakeSingleField(const char* label);

private:
    bool m_bInitDone = false;
};
