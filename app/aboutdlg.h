// CAboutDlg: the About box with the product's link.
#pragma once

#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(const QString& webAddress, QWidget* parent = nullptr);
};
