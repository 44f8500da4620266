// .qtf record files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "qvlink/qvlink.h"

namespace qvlink {

constexpr uint64_t kFirstFrameV2 = 1022;  // 21-byte file header + 1001-byte data header
constexpr uint64_t kFirstFrameOld = 21;   // version 16 or less: no data header
constexpr uint64_t kFallbackHeaderEnd = 1018;

// Row width W of the row stored before each frame, by pixel count.
uint32_t QtfRowWidth(uint32_t pixelCount);
// Bytes of one frame: 4W + 2n.
uint64_t QtfFrameBytes(uint32_t pixelCount);
// Size limit in bytes; false when the value allows no frame.
bool QtfSizeLimit(int limit, uint64_t& bytes);

// The write of a recorded frame's row and values, fwrite-shaped. Replaceable so that a test can stand in a
// disk that fills up in the middle of a frame; null restores fwrite.
using QtfWrite = size_t (*)(const void* data, size_t size, size_t count, FILE* file);
void SetQtfWrite(QtfWrite write);

// True when a frame of frameBytes lies wholly between position and fileSize.
bool FrameFitsAt(uint64_t fileSize, uint64_t position, uint64_t frameBytes);
// The end of a forward read: position at the last whole frame and -6, or with loop at firstFrame and 1.
int AtEndOfStream(uint64_t fileSize, uint64_t frameBytes, uint64_t firstFrame, int loop, uint64_t& position);
// False when the record's slot smooths frames of another size than pixelCount (level 33 and up).
bool FrameMatchesRecord(const IRF_IR_CAM_DATA_T* record, uint32_t pixelCount);

}  // namespace qvlink
