// CUpdaterAboutDlg: the small About box of updater.
#pragma once

#include <QDialog>

class QPushButton;

class CUpdaterAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CUpdaterAboutDlg(QWidget* parent = nullptr);

    QPushButton* m_ok;
};
