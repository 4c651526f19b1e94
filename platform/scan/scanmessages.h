// The fields of the helper's messages that carry devices, options, settings
// and frame shapes. Each Get reads against the protocol's bounds and is
// false on anything else.
#pragma once

#include "platform/scan/scanframe.h"
#include "platform/scan/scanoptions.h"
#include "platform/scan/scanprotocol.h"

#include <vector>

void PutDevices(CScanMessage& m, const std::vector<ScanDevice>& devices);
bool GetDevices(CScanMessage& m, std::vector<ScanDevice>& devices);
void PutOptions(CScanMessage& m, const std::vector<ScanOption>& options);
bool GetOptions(CScanMessage& m, std::vector<ScanOption>& options);
void PutSettings(CScanMessage& m, const std::vector<ScanSetting>& settings);
bool GetSettings(CScanMessage& m, std::vector<ScanSetting>& settings);
void PutFrame(CScanMessage& m, const ScanFrame& frame);
bool GetFrame(CScanMessage& m, ScanFrame& frame);
