// CScanDlg: the small modeless window of an open scanner: the device, the
// options it offers (mode, resolution, source), "扫描", "关闭" and a status
// line. It only shows and collects; CTwainClient acts on its signals.
#pragma once

#include "platform/scan/scantypes.h"

#include <QDialog>

#include <map>
#include <string>
#include <vector>

class QFormLayout;
class QLabel;
class CIconButton;

class CScanDlg : public QDialog {
    Q_OBJECT
public:
    explicit CScanDlg(QWidget* parent = nullptr);

    void SetDevice(const QString& label);
    void SetOptions(const std::vector<ScanOption>& options);
    // The values chosen, as the scan takes them.
    std::vector<ScanSetting> Settings() const;
    // Chooses a value as the user would; false when the option or the value
    // is not offered.
    bool SetValue(const std::string& option, const QString& value);
    // While a scan runs, only "关闭" stays usable.
    void SetScanning(bool scanning);
    bool IsScanning() const { return m_bScanning; }
    void SetStatus(const QString& text);
    QString GetStatus() const;

    CIconButton* ScanButton() const { return m_scan; }
    CIconButton* CloseButton() const { return m_close; }

signals:
    void scanRequested();
    void closeRequested();

protected:
    // The window's close button and Esc ask like "关闭"; the client decides.
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QLabel* m_device;
    QFormLayout* m_form;
    QLabel* m_status;
    CIconButton* m_scan;
    CIconButton* m_close;
    std::map<std::string, QWidget*> m_values;
    std::vector<std::string> m_order;
    bool m_bScanning = false;
};
