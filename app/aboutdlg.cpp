#include "aboutdlg.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(const QString& webAddress, QWidget* parent) : QDialog(parent)
{
    setWindowTitle("关于OrvaneV5.0");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Orvane V5.0", this));
    auto* link = new QLabel(QString("<a href=\"%1\">%1</a>").arg(webAddress.toHtmlEscaped()), this);
    link->setOpenExternalLinks(false);
    layout->addWidget(link);
    auto* ok = new QPushButton("确定", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
}
