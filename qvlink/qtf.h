// .qtf record files.
#pragma once

#include <cstdint>

namespace qvlink {

constexpr uint64_t kFirstFrameV2 = 1022;   // 21-byte file header + 1001-byte data header
constexpr uint64_t kFirstFrameOld = 21;    // version 16 or less: no data header
constexpr uint64_t kFallbackHeaderEnd = 1018;

// Row width W of the row stored before each frame, by pixel count.
uint32_t QtfRowWidth(uint32_t pixelCount);
// Bytes of one frame: 4W + 2n.
uint64_t QtfFrameBytes(uint32_t pixelCount);
// Size limit in bytes; false when the value allows no frame.
bool QtfSizeLimit(int limit, uint64_t& bytes);

}  // namespace qvlink
