// The detection parameters dialog "检测算法参数设置".
#pragma once

#include "modules/common/modulemessage.h"
#include "platform/base/cstring.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The module's name in the menus, also the title of its message boxes.
inline constexpr char kDetectorModuleName[] = "SVM人脸检测";
inline void ShowDetectorMessage(const CString& text) { ShowModuleMessage(text, kDetectorModuleName); }

class CDetectParaDlg : public QDialog {
public:
    explicit CDetectParaDlg(QWidget* parent = nullptr);

    // Shows the members in the controls (false) or takes the controls into
    // the members (true).
    void UpdateData(bool saveAndValidate);
    void accept() override;

    CString m_pcaPath;
    bool m_usePca = false;
    CString m_firstModelPath;
    CString m_secondModelPath;
    bool m_useMask = false;

    // Control ids of the dialog resource, for finding the controls by name.
    enum { IDC_USE_MASK = 1016, IDC_USE_PCA = 1019, IDC_PCA_PATH = 1020, IDC_BROWSE_PCA = 1021,
           IDC_FIRST_MODEL = 1026, IDC_SECOND_MODEL = 1027, IDC_BROWSE_FIRST = 1028, IDC_BROWSE_SECOND = 1029 };

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    void OnBrowseFirstModel();
    void OnBrowseSecondModel();
    void OnBrowsePcaFile();
    void OnCheckPca();
    void OnCheckMask();
    void EnablePcaControls(bool enable);
    // An open-file dialog; empty when cancelled. A typed name without
    // extension gets the default one.
    CString ChooseFile(const QString& filter, const QString& suffix, const QString& title);

    QLineEdit* m_editPca;
    QCheckBox* m_checkPca;
    QLineEdit* m_editFirst;
    QLineEdit* m_editSecond;
    QCheckBox* m_checkMask;
    QPushButton* m_browsePca;
    bool m_initialised = false;
};
