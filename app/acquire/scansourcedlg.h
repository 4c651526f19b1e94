// CScanSourceDlg: "选择视频源", the modal list of scanners. It opens at once
// and fills when the scanner thread has found the devices.
#pragma once

#include "app/acquire/dialogparts.h"
#include "app/acquire/listdlg.h"
#include "platform/base/cstring.h"
#include "platform/scan/scantypes.h"

#include <functional>
#include <string>
#include <vector>

class QLabel;

class CScanSourceDlg : public CListDlg, public CModalHook<CScanSourceDlg> {
    Q_OBJECT
public:
    explicit CScanSourceDlg(QWidget* parent = nullptr);

    // The devices found (or why none), the current source preselected.
    void SetDevices(const std::vector<ScanDevice>& devices, const CString& current, const std::string& error);
    bool IsListed() const { return m_bListed; }
    // Selects the device of that name; false when it is not listed.
    bool Select(const CString& name);
    // The chosen device's name after OK.
    CString GetChosen() const { return m_strChosen; }
    QString GetStatus() const;

    static constexpr const char* kNoScannerFound = "没有找到扫描仪";
    static constexpr const char* kSearching = "正在查找扫描仪…";

    // "vendor model (name)"
    static QString Label(const ScanDevice& device);

    void accept() override;

private:
    QLabel* m_status;
    std::vector<ScanDevice> m_devices;
    CString m_strChosen;
    bool m_bListed = false;
};
