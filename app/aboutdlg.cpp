/*
 * Builds the About box from top to bottom: a bold title four points larger than the dialog's font,
 * a one-line description, a link label that shows the given address and points to it, and a
 * default OK button on the right that accepts the dialog.
 */
#include "app/aboutdlg.h"

#include "platform/ui/iconbutton.h"
#include "platform/ui/linklabel.h"

#include <QLabel>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(const QString& webAddress, QWidget* parent) : QDialog(parent)
{
    setWindowTitle("关于OrvaneV5.0");
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel("Orvane V5.0", this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    title->setFont(big);
    layout->addWidget(title);
    layout->addWidget(new QLabel("人脸检测、人脸数据库与人脸识别工作站", this));
    m_link = new CLinkLabel(webAddress, this);
    m_link->SetURL(webAddress);
    layout->addWidget(m_link);
    m_ok = new CIconButton("确定", this);
    m_ok->setDefault(true);
    m_ok->setMinimumSize(80, 26);
    m_ok->SetButtonIcons(QIcon(":/icons/ballgreen.png"), CIconButton::IconLeft);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(m_ok, 0, Qt::AlignRight);
}
