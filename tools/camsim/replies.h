// Payloads of the camera's three replies, built from the simulator's settings.
#pragma once

#include <cstdint>
#include <vector>

#include "camsim.h"

namespace camsim {

// The 512-byte data block (reply 0x25): level, model, range index, correction defaults, range mask and one
// range description per set mask bit.
std::vector<uint8_t> BuildDataBlock(const Settings& s);
// The 64-byte system data (reply 0x30): MAC, IPv4, firmware numbers.
std::vector<uint8_t> BuildSysData(const Settings& s);
// The 24-byte core information (reply 0xA2).
std::vector<uint8_t> BuildCoreInfo();

}  // namespace camsim
