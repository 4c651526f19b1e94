// Devices and the few options a user sets before a scan: what the program
// and its scanner helper both speak of.
#pragma once

#include <string>
#include <vector>

struct ScanDevice {
    std::string name;  // what Open takes
    std::string vendor;
    std::string model;
    std::string type;
};

// One of the options offered before a scan (mode, resolution, source).
struct ScanOption {
    std::string name;
    std::string title;
    bool numeric = false;
    std::vector<std::string> choices;  // empty for a numeric range
    double min = 0, max = 0, step = 0;  // a numeric range
    std::string value;                  // the current value as text
};

struct ScanSetting {
    std::string name;
    std::string value;
};
