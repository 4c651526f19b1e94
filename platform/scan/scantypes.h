// What the scanner interface reports: the events of the scanner thread.
#pragma once

#include "platform/image/faceimage.h"
#include "platform/scan/scanoptions.h"

#include <memory>
#include <string>
#include <vector>

struct ScanEvent {
    enum Kind {
        Devices,   // devices (may be empty; status tells why)
        Opened,    // the device is open; options
        OpenFailed,
        PageStarted,  // page: its number in this scan, from 1
        Progress,     // percent of the page, when its height is known
        Page,         // picture
        ScanEnded,    // status: 0 all pages came, else why the scan stopped
        Closed,
    };
    Kind kind = Devices;
    int status = 0;    // the scanner library's status, 0 = good
    std::string text;  // a readable status
    std::vector<ScanDevice> devices;
    std::string device;
    std::vector<ScanOption> options;
    int page = 0;
    int percent = 0;
    std::shared_ptr<CFaceImage> picture;
    bool cancelled = false;
};
