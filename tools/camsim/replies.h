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
// The EEPROM image a camera holds before anyone writes it (8194 bytes).
std::vector<uint8_t> BuildEepromImage();
// The 0x82 reply to an update block: the block's first 16 bytes, as the camera acknowledges it.
std::vector<uint8_t> BuildUpdateReply(const std::vector<uint8_t>& updatePacket);
// The 0x91 read-back of a register write: the 8 bytes written.
std::vector<uint8_t> BuildFpgaReadBack(const std::vector<uint8_t>& registerPacket);

}  // namespace camsim
