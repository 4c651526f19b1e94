// CAboutDlg: the About box with the product's link.
#pragma once

#include <QDialog>

class CIconButton;
class CLinkLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(const QString& webAddress, QWidget* parent = nullptr);

    CIconButton* m_ok;
    CLinkLabel* m_link;
};
