#include "replies.h"

#include <cstring>

#include "protocol.h"
#include "qvlink/data_block.h"

namespace camsim {
namespace {

struct RangeDescription {
    int16_t tMinX10, tMaxX10;
    uint16_t rawMin, rawMax;
    const char* name;
};

// Range k describes the k-th set bit of the mask. A camera describes at most two ranges without their fields
// overlapping; further ones are written anyway (later ones win), as a camera with that mask would.
constexpr RangeDescription kRanges[4] = {
    {-200, 1200, kRawMin, kRawMax, "NORMAL"},
    {0, 6500, kRawMin, kRawMax, "HIGH"},
    {300, 450, kRawMin, kRawMax, "MEDICAL"},
    {-400, 200, kRawMin, kRawMax, "LOW"},
};

}  // namespace

std::vector<uint8_t> BuildDataBlock(const Settings& s) {
    namespace block = qvlink::block;
    std::vector<uint8_t> data(block::kSize, 0);
    uint8_t* b = data.data();
    b[block::kDataLevel] = s.dataLevel;
    b[block::kModel] = s.reportedModelCode >= 0 ? uint8_t(s.reportedModelCode) : s.model.code;
    b[block::kSensorVariant] = 0;
    b[block::kRangeIndex] = s.rangeIndex;
    block::SetTempOffsetX10(b, 0);
    b[block::kEmissivityX100] = 95;
    b[block::kTransmissionX100] = 100;
    PutU16LE(b + block::kAtmosphereX10, 200);
    block::SetRangeMask(b, s.rangeMask);
    int k = 0;
    for (int bit = 0; bit < 16; ++bit) {
        if (!(s.rangeMask & (1u << bit))) continue;
        // Past four descriptions the fields would run into the rest of the block; a camera has at most four.
        if (k == 4) break;
        const RangeDescription& r = kRanges[k];
        block::RangeDescription d;
        d.tempMinX10 = r.tMinX10;
        d.tempMaxX10 = r.tMaxX10;
        d.rawMin = r.rawMin;
        d.rawMax = r.rawMax;
        std::memcpy(d.name, r.name, std::strlen(r.name));
        block::WriteRange(b, k, d);
        ++k;
    }
    return data;
}

std::vector<uint8_t> BuildSysData(const Settings& s) {
    std::vector<uint8_t> data(kSysDataSize, 0);
    std::memcpy(data.data(), s.mac, 6);
    PutU32LE(data.data() + 6, s.ipv4);
    data[13] = s.firmware[0];
    data[12] = s.firmware[1];
    data[11] = s.firmware[2];
    data[10] = s.firmware[3];
    return data;
}

std::vector<uint8_t> BuildCoreInfo() {
    std::vector<uint8_t> info(kCoreInfoSize, 0);
    PutU32LE(info.data(), 0x00010203);
    PutU16LE(info.data() + 4, 1);
    PutU16LE(info.data() + 6, 2);
    return info;
}

std::vector<uint8_t> BuildEepromImage() {
    std::vector<uint8_t> image(kEepromSize);
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 7 + 3);
    return image;
}

namespace {

// The first count payload bytes of a client packet, zero-padded when the packet is shorter.
std::vector<uint8_t> PayloadBytes(const std::vector<uint8_t>& packet, size_t count) {
    std::vector<uint8_t> bytes(count, 0);
    for (size_t i = 0; i < count && kHeaderSize + i < packet.size(); ++i) bytes[i] = packet[kHeaderSize + i];
    return bytes;
}

}  // namespace

std::vector<uint8_t> BuildUpdateReply(const std::vector<uint8_t>& updatePacket) {
    return PayloadBytes(updatePacket, kUpdateReplySize);
}

std::vector<uint8_t> BuildFpgaReadBack(const std::vector<uint8_t>& registerPacket) {
    return PayloadBytes(registerPacket, kFpgaRegisterSize);
}

}  // namespace camsim
