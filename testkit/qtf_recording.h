#pragma once
// A small recording written through the SDK's own file calls, for tests that open one: frames of a 384x288
// sensor whose frame i (from 1) carries i in its first pixel and kBaseTime + i as its recording time (one frame a
// second), or the frames of each second share its stamp.
#include "qvlink/qvlink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace qtfrecording {

constexpr int kWidth = 384, kHeight = 288;
constexpr uint32_t kPixels = kWidth * kHeight;
constexpr int64_t kBaseTime = 1700000000;

struct Recording {
    const char* name;
    int frames;
    uint16_t headerWidth, headerHeight;
    uint8_t model;
    int tailBytes;      // bytes after the last whole frame
    int perSecond = 1;  // frames stamped with each second
};

inline void Write(const Recording& r) {
    IRF_IR_FILE_HEADER_T fileHeader{};
    IRF_IR_DATA_HEADER_T dataHeader{};
    fileHeader.version = 33;
    fileHeader.width = r.headerWidth;
    fileHeader.height = r.headerHeight;
    uint8_t* block = dataHeader.dataBlock;
    block[4] = 33;
    block[5] = r.model;
    block[131] = 95;
    block[132] = 100;
    block[339] = 1;  // range 0 only
    const uint16_t range0[] = {uint16_t(int16_t(-200)), 1200, 2000, 14000};
    std::memcpy(block + 347, range0, sizeof range0);
    std::memcpy(block + 363, "NORMAL", 6);
    FILE* file = nullptr;
    ASSERT_EQ(QVAPI_CreateQTF(&file, r.name, &fileHeader, &dataHeader), 1) << r.name;
    std::vector<uint16_t> frame(kPixels + kWidth, 3000);
    IRF_WRITE_TEMPORARY_T row{};
    row.marker = IRF_FRAME_MARKER;
    uint32_t counter = 0;
    for (int i = 1; i <= r.frames; ++i) {
        frame[0] = uint16_t(i);
        row.time = kBaseTime + 1 + (i - 1) / r.perSecond;
        ASSERT_EQ(QVAPI_Write_v2(file, frame.data(), kPixels, &counter, 33, &row, IRF_FILE_SIZE_600MB), 1);
    }
    IRF_IR_CAM_DATA_T writer{};  // no data level: closing releases no slot
    ASSERT_EQ(QVAPI_CloseQTF(&file, &writer), 1);
    std::ofstream(r.name, std::ios::binary | std::ios::app) << std::string(size_t(r.tailBytes), '\0');
}

}  // namespace qtfrecording
