// The parameter dialog "识别算法参数设置": kernel PCA switch and kernel
// parameters, number of components, distance measure and threshold.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

class CRecogParaDlg : public QDialog {
public:
    explicit CRecogParaDlg(QWidget* parent = nullptr);

    // Fills the components list with "1".."m_nSamples" and shows the members.
    // exec() calls it; tests that drive the dialog without exec call it themselves.
    void OnInitDialog();
    int exec() override;
    // True: controls into members, false: members into controls. Refuses a
    // malformed number with a prompt and returns false.
    bool UpdateData(bool saveAndValidate = true);
    void EnableControls();
    // After a click on the KPCA box or a new kernel choice.
    void OnKernelChange();
    void accept() override;

    int m_nSamples = 0;
    QComboBox* m_comboComponents;
    bool m_bKPCA = false;
    double m_coef0 = 0;
    int m_degree = 0;
    int m_nKernel = -1;
    int m_nMeasure = -1;
    int m_nComponentIndex = -1;
    double m_gamma = 0;
    double m_threshold = 0;
    // Set once the user picks an entry of the components list, even the one
    // it showed: only then is the number theirs to store.
    bool m_bComponentsChosen = false;

private:
    QCheckBox* m_checkKPCA;
    QComboBox* m_comboKernel;
    QComboBox* m_comboMeasure;
    QLineEdit* m_editDegree;
    QLineEdit* m_editGamma;
    QLineEdit* m_editCoef0;
    QLineEdit* m_editThreshold;
};
