/*
 * A scanner list dialog that opens empty, with a searching message and a busy cursor. SetDevices
 * fills it once the devices are known, and OK yields the chosen device's name.
 */
#include "app/acquire/scansourcedlg.h"

#include <QLabel>
#include <QVBoxLayout>

CScanSourceDlg::CScanSourceDlg(QWidget* parent) : CListDlg("选择视频源", parent)
{
    m_status = PlainLabel(this, kSearching);
    Layout()->addWidget(m_status);
    setCursor(Qt::BusyCursor);
}

QString CScanSourceDlg::Label(const ScanDevice& d)
{
    QString vendorModel = QString::fromStdString(d.vendor + " " + d.model).trimmed();
    // For example, vendor "A", model "B" and name "n" give "A B (n)". With an empty vendor and
    // model, trimming leaves nothing, so the result is "(n)".
    return (vendorModel.isEmpty() ? QString() : vendorModel + " ") + "(" + QString::fromStdString(d.name) + ")";
}

void CScanSourceDlg::SetDevices(const std::vector<ScanDevice>& devices, const CString& current,
                                const std::string& error)
{
    m_devices = devices;
    ClearItems();
    for (const ScanDevice& d : devices)
        AddItem(Label(d));
    m_bListed = true;
    unsetCursor();
    if (devices.empty())
        m_status->setText(error.empty() ? QString(kNoScannerFound) : QString::fromStdString(error));
    else
        m_status->clear();
    m_status->setVisible(devices.empty());
    // The current source is preselected; failing that, the first device is.
    if (!Select(current) && !devices.empty())
        SetCurSel(0);
}

QString CScanSourceDlg::GetStatus() const
{
    return m_status->text();
}

bool CScanSourceDlg::Select(const CString& name)
{
    for (size_t i = 0; i < m_devices.size(); ++i)
        if (m_devices[i].name == name.str()) {
            SetCurSel(static_cast<int>(i));
            return true;
        }
    return false;
}

void CScanSourceDlg::accept()
{
    const int row = GetCurSel();
    if (row < 0 || row >= static_cast<int>(m_devices.size()))
        return;
    m_strChosen = CString(m_devices[static_cast<size_t>(row)].name);
    CListDlg::accept();
}
