/*
 * Lays out the About box in fixed pixels with the drawn updater icon; the default OK button
 * accepts it.
 */
#include "updater/updateraboutdlg.h"

#include "updater/updaterdlg.h"

#include <QLabel>
#include <QPushButton>

CUpdaterAboutDlg::CUpdaterAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Orvane自动升级");
    // Computed as Dlu does: 235 x 3/2 = 352, 55 x 13/8 = 89.
    setFixedSize(352, 89);  // 235 x 55 dialog units
    auto* icon = new QLabel(this);
    icon->setPixmap(UpdaterIcon().pixmap(32, 32));
    icon->setGeometry(16, 27, 32, 32);
    auto* text = new QLabel("Orvane自动升级系统 V1.0", this);
    text->setGeometry(60, 16, 200, 20);
    m_ok = new QPushButton("确定", this);
    m_ok->setGeometry(267, 11, 75, 23);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}
