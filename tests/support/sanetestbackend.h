// The SANE test backend as the only scanner driver, through a private
// configuration folder, in the scanner helper the build staged. Call before
// the program's scanner starts its helper (which reads the configuration
// once).
#pragma once

#include "platform/scan/scanhelperprocess.h"

#include <cstdlib>
#include <string>

// The staged scanner helper.
inline std::string ScanHelperProgram()
{
    return ORVANE_PROGRAM_DIR "/orvane-scanhelper";
}

// A stand-in helper that relays to the real one and then fails as told (its
// source, tests/platform/scan/faultyscanhelper.cpp, lists the faults): it
// hangs at the first cancel ("hang-on-cancel"), dies half-way through the
// first page ("crash-mid-page"), or sends data without end.
inline std::vector<std::string> FaultyScanHelper(const char* fault)
{
    return {ORVANE_TEST_DIR "/faulty_scanhelper", ScanHelperProgram(), fault};
}

inline void UseTestScanners(const char* configDir)
{
    setenv("SANE_CONFIG_DIR", configDir, 1);
    CScanHelperProcess::SetCommand({ScanHelperProgram()});
}
