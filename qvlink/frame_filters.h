// Post-processing of received frames: the data block's temperature offset and the frame filters.
#pragma once

#include <cstdint>

#include "slots.h"

namespace qvlink {

enum class MetadataRule { Strict, KeepUnknown };

// Adds the data block's temperature offset (converted to raw counts of the current range) to the
// image of slot.frameBuffer and to the raw-valued fields of its metadata row. 1; -1 for a range index
// outside 0..3; -1002 for an unknown metadata layout under the strict rule. A slope of 0 or NaN leaves
// the frame as it is.
int ApplyOffsetCorrection(IRCamDataSlot& slot, const uint8_t* dataBlock, uint32_t width, uint32_t height,
                          MetadataRule rule);

// Raw offset of a temperature offset; false when the slope gives none.
bool OffsetDelta(int16_t offsetX10, float slope, int32_t& delta);

// 3x3 box mean with doubled edges, truncated; sums is a scratch buffer of width x height.
void BoxMean3x3(const uint16_t* src, uint16_t* dst, uint32_t* sums, uint32_t width, uint32_t height);
// 3x3 median with repeated borders.
void Median3x3(const uint16_t* src, uint16_t* dst, uint32_t width, uint32_t height);
// 3-tap median along each row (ends take the smaller of their two values), then along each column of
// that result (first and last rows likewise). scratch holds width x height values.
void MedianRowsColumns(const uint16_t* src, uint16_t* dst, uint32_t* scratch, uint32_t width, uint32_t height);

// Writes the filtered image (filter 1 mean, 2 medians, 3 3x3 median) from src into dst; other values
// leave dst as it is.
void ApplyFrameFilter(int filter, const uint16_t* src, uint16_t* dst, uint32_t* scratch, uint32_t width,
                      uint32_t height);

}  // namespace qvlink
