/*
 * Builds the scanner window's controls from the option list a driver reports and reads them back
 * as settings. SetOptions rebuilds the form from scratch each time. It keeps the widgets by option
 * name in a map and the names in the driver's order, so Settings returns them in that order. The
 * scan and close buttons only emit signals. A close from the window button or Esc becomes the same
 * close request, so the owner decides what happens.
 */
#include "app/acquire/scandlg.h"

#include "app/acquire/dialogparts.h"
#include "platform/ui/iconbutton.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Numbers in the C form the scanner interface reads.
QString NumberText(double v)
{
    // Twelve significant digits with no trailing zeros: 300 gives "300" and 2.54 gives "2.54".
    return QString::number(v, 'g', 12);
}
}  // namespace

CScanDlg::CScanDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("扫描");
    auto* layout = new QVBoxLayout(this);
    m_device = PlainLabel(this);
    QFont bold = m_device->font();
    bold.setBold(true);
    m_device->setFont(bold);
    layout->addWidget(m_device);
    m_form = new QFormLayout;
    layout->addLayout(m_form);
    m_status = PlainLabel(this);
    m_status->setMinimumWidth(300);
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    m_scan = DialogButton(this, "扫描", ":/icons/acquire.png");
    m_scan->setDefault(true);
    m_close = DialogButton(this, "关闭", ":/icons/cross.png");
    layout->addLayout(ButtonRow({m_scan, m_close}));
    connect(m_scan, &QPushButton::clicked, this, &CScanDlg::scanRequested);
    connect(m_close, &QPushButton::clicked, this, &CScanDlg::closeRequested);
}

void CScanDlg::SetDevice(const QString& label)
{
    m_device->setText(label);
}

void CScanDlg::SetOptions(const std::vector<ScanOption>& options)
{
    // removeRow deletes each old label and widget, so the map entries are cleared right after and
    // never point at deleted widgets.
    while (m_form->rowCount() > 0)
        m_form->removeRow(0);
    m_values.clear();
    m_order.clear();
    for (const ScanOption& o : options) {
        QWidget* value;
        // An option with choices becomes a combo box and any other becomes a numeric spin box. A
        // value not among the choices leaves the first choice selected.
        if (!o.choices.empty()) {
            auto* combo = new QComboBox(this);
            for (const std::string& c : o.choices)
                combo->addItem(QString::fromStdString(c));
            combo->setCurrentText(QString::fromStdString(o.value));
            value = combo;
        } else {
            auto* spin = new QDoubleSpinBox(this);
            // Whole numbers show no decimals. A minimum of 0 with a step of 1 or 0 gives 0
            // decimals; a minimum of 0.5 or a step of 0.25 gives 2.
            const bool whole = o.min == std::floor(o.min) && (o.step == 0 || o.step == std::floor(o.step));
            spin->setDecimals(whole ? 0 : 2);
            spin->setRange(o.min, o.max);
            if (o.step > 0)
                spin->setSingleStep(o.step);
            // A value that is not a number reads as 0, and setValue then clamps it into the range.
            spin->setValue(QString::fromStdString(o.value).toDouble());
            value = spin;
        }
        m_form->addRow(PlainFieldLabel(this, QString::fromStdString(o.title), value), value);
        m_values[o.name] = value;
        m_order.push_back(o.name);
    }
    // Reapplying the current state keeps the new widgets disabled if a scan is running.
    SetScanning(m_bScanning);
}

std::vector<ScanSetting> CScanDlg::Settings() const
{
    std::vector<ScanSetting> settings;
    for (const std::string& name : m_order) {
        QWidget* w = m_values.at(name);
        QString text;
        if (auto* combo = qobject_cast<QComboBox*>(w))
            text = combo->currentText();
        else if (auto* spin = qobject_cast<QDoubleSpinBox*>(w))
            text = NumberText(spin->value());
        settings.push_back({name, text.toStdString()});
    }
    return settings;
}

bool CScanDlg::SetValue(const std::string& option, const QString& value)
{
    auto it = m_values.find(option);
    if (it == m_values.end())
        return false;
    if (auto* combo = qobject_cast<QComboBox*>(it->second)) {
        int i = combo->findText(value);
        if (i < 0)
            return false;
        combo->setCurrentIndex(i);
        return true;
    }
    auto* spin = qobject_cast<QDoubleSpinBox*>(it->second);
    bool ok = false;
    double v = value.toDouble(&ok);
    // A value out of range is refused rather than clamped.
    if (!spin || !ok || v < spin->minimum() || v > spin->maximum())
        return false;
    spin->setValue(v);
    return true;
}

void CScanDlg::SetScanning(bool scanning)
{
    m_bScanning = scanning;
    m_scan->setEnabled(!scanning);
    for (auto& [name, w] : m_values)
        w->setEnabled(!scanning);
}

void CScanDlg::SetStatus(const QString& text)
{
    m_status->setText(text);
    // A text that wraps onto more lines than the dialog has room for: the
    // dialog grows, or the message would be cut off.
    if (!isVisible())
        return;
    // Activating the layout first makes it take the new text into account before it is asked for
    // its height at the current width.
    layout()->activate();
    const int needed = layout()->totalHeightForWidth(width());
    if (height() < needed)
        resize(width(), needed);
}

QString CScanDlg::GetStatus() const
{
    return m_status->text();
}

void CScanDlg::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open; only the owner's response to the signal can hide
    // it.
    event->ignore();
    emit closeRequested();
}

void CScanDlg::reject()
{
    // QDialog::reject is not called, so Esc does not hide the dialog by itself.
    emit closeRequested();
}
