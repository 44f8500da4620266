// Packet reception and dispatch.
#include "reception.h"

#include <cstdio>
#include <cstring>

#include "frame_filters.h"
#include "keepalive.h"
#include "netlog.h"
#include "packet.h"
#include "qvlink/data_block.h"
#include "reader.h"
#include "slots.h"

namespace qvlink {
namespace {

constexpr size_t kSysDataPayload = 64;
constexpr size_t kCoreInfoPayload = 24;
// Unlike the two sizes above, which must match exactly, this is the part that is kept: a longer
// table payload is accepted and its tail drained.
constexpr size_t kTempTablePayload = 2056;

PacketReader RecordReader(SOCKET sock, IRF_IR_CAM_DATA_T* r, DWORD timeoutMs) {
    // The staging state lives in the record, so a new reader can be made for each packet without
    // losing bytes received beyond the previous one. The time limit starts running here.
    return PacketReader(sock, r->stagingBuffer, &r->stagedCount, &r->stagedOffset, timeoutMs);
}

int StoreSysData(PacketReader& rd, const PacketHeader& h, IRF_IR_CAM_DATA_T* r) {
    uint8_t p[kSysDataPayload];
    const int st = rd.ReadExact(h, p, sizeof p);
    if (st != IRF_NO_ERROR) return st;
    // The whole payload has been read, though a single field is kept, so the stream stands at the
    // next header.
    r->cameraAddress = GetU32LE(p + 6);
    // Set last, here and in the other store functions: a failed read leaves the kind at the NONE
    // that BeginRecordRead wrote.
    r->lastKind = IRF_KIND_SYS_DATA;
    return IRF_NO_ERROR;
}

int StoreCoreInfo(PacketReader& rd, const PacketHeader& h, IRF_IR_CAM_DATA_T* r) {
    uint8_t p[kCoreInfoPayload];
    const int st = rd.ReadExact(h, p, sizeof p);
    if (st != IRF_NO_ERROR) return st;
    // Only the first 8 of the 24 bytes are kept.
    r->coreWord = GetU32LE(p);
    r->coreValue1 = GetU16LE(p + 4);
    r->coreValue2 = GetU16LE(p + 6);
    r->lastKind = IRF_KIND_COREINFO;
    return IRF_NO_ERROR;
}

int StoreReply(PacketReader& rd, const PacketHeader& h, IRF_IR_CAM_DATA_T* r) {
    const int st = ReadReply(rd, h, r->replyValue1, r->replyValue2);
    if (st != IRF_NO_ERROR) return st;
    const bool nak = h.id == kIdNak;
    r->lastKind = nak ? IRF_KIND_NAK : IRF_KIND_ACK;
    // A NAK is reported as an error status, yet its two values and its kind are already in the
    // record for the caller to look at.
    return nak ? IRF_CAMERA_NAK : IRF_NO_ERROR;
}

// Binds the connection's slot from the stored block (level 32 and up). A missing slot is reported.
int BuildConnectionSlot(SOCKET sock, IRF_IR_CAM_DATA_T* r) {
    const uint8_t level = block::DataLevel(r->dataBlock);
    // Level 32 gets the fixed value 3, bits 0 and 1, the two indexes that SetDefaultRanges fills.
    // Higher levels take the mask from the block itself.
    r->securityWord = level == 32 ? 3u : block::RangeMask(r->dataBlock);
    // The socket value is the key by which the slot is bound.
    return BindSlot(r, uintptr_t(sock), true) == 1 ? IRF_NO_ERROR : IRF_HANDLE_ERROR;
}

int ReceiveDataBlock(SOCKET sock, PacketReader& rd, const PacketHeader& h, IRF_IR_CAM_DATA_T* r) {
    // Reads straight into the record, because this block decides how later packets are understood:
    // ReceiveFrame takes level and model from it. A data block therefore has to arrive before the
    // first frame.
    const int st = rd.ReadExact(h, r->dataBlock, IRF_DATA_BLOCK_SIZE);
    if (st != IRF_NO_ERROR) return st;
    // The refused block stays in the record, and ReceiveFrame then refuses frames for the same
    // reason.
    if (block::DataLevel(r->dataBlock) < 32) return IRF_DATA_LEVEL_ERROR;
    const int bound = BuildConnectionSlot(sock, r);
    if (bound != IRF_NO_ERROR) return bound;
    r->lastKind = IRF_KIND_CAM_DATA;
    return IRF_NO_ERROR;
}

int ReceiveFrame(PacketReader& rd, const PacketHeader& h, IRF_IR_CAM_DATA_T* r) {
    const uint8_t level = block::DataLevel(r->dataBlock);
    if (level < 32) return IRF_DATA_LEVEL_ERROR;
    uint32_t width, height;
    if (!ModelSize(block::Model(r->dataBlock), width, height)) return IRF_UNSUPPORTED_MODEL;
    // A frame carries one row more than the image height. For 640 x 480 that is 640 * 481 = 307840
    // values, or 615680 bytes of payload.
    const uint32_t values = width * (height + 1);
    // The peer's length must agree with the size derived from the model before anything is written
    // to the slot buffer.
    if (h.length < kHeaderSize || PayloadLength(h) != size_t(values) * 2) return IRF_PAYLOAD_LENGTH_ERROR;
    IRCamDataSlot* slot = RecordSlot(r);
    if (!slot) return IRF_HANDLE_ERROR;

    // Received into the slot and not into the caller's buffer, so the capacity test can come after
    // the read. A buffer that is too small then still leaves the stream at the next header.
    const int st = rd.Read(slot->frameBuffer, size_t(values) * 2);
    if (st != IRF_NO_ERROR) return st;
    if (r->rawCapacity < values) return IRF_RAW_BUFFER_TOO_SMALL;
    // Both copies are taken before the correction and the filter run, so they start out with the
    // values as received.
    std::memcpy(slot->lastFrameBuffer, slot->frameBuffer, size_t(values) * 2);
    std::memcpy(r->rawBuffer, slot->frameBuffer, size_t(values) * 2);
    // At level 32 the frame is delivered without correction or filter.
    if (level >= 33) {
        if (r->offsetCorrection == 1) {
            const int corrected = ApplyOffsetCorrection(*slot, r->dataBlock, width, height, MetadataRule::Strict);
            // The correction's own result becomes the status. The kind stays NONE then, although
            // the raw buffer already holds the received frame.
            if (corrected != 1) return corrected;
        }
        ApplyFrameFilter(r->frameFilter, slot->frameBuffer, r->rawBuffer, slot->sumBuffer, width, height);
    }
    r->lastKind = IRF_KIND_IR_DATA;
    return IRF_NO_ERROR;
}

// Older cameras: values per frame by data level, model and sensor variant; -1002 for a wrong model.
int OlderFrameValues(const uint8_t* dataBlock, uint32_t& values, uint32_t& width, uint32_t& height) {
    // Three groups of levels have their own sizes. From 32 up, the model gives the size plus one
    // extra row; 17 to 31 have the fixed 640 * 481 = 307840 values; 16 and below carry no extra
    // row, 320 * 240 = 76800 or 384 * 288 = 110592.
    const uint8_t level = block::DataLevel(dataBlock), model = block::Model(dataBlock);
    if (level >= 32) {
        if (!ModelSize(model, width, height)) return IRF_UNSUPPORTED_MODEL;
        values = width * (height + 1);
    } else if (level >= 17) {
        if (model != 1) return IRF_UNSUPPORTED_MODEL;
        width = 640;
        height = 480;
        values = 307840;
    } else {
        if (model != 0) return IRF_UNSUPPORTED_MODEL;
        const uint8_t variant = block::SensorVariant(dataBlock);
        width = variant == 0 ? 320 : 384;
        height = variant == 0 ? 240 : 288;
        // Any variant other than 0 and 1 gives 0 values, so the length check then accepts nothing
        // but an empty payload.
        values = variant == 0 ? 76800 : variant == 1 ? 110592 : 0;
    }
    return IRF_NO_ERROR;
}

void ReportShortRawBuffer(uint32_t capacity, uint32_t values) {
    char text[96];
    std::snprintf(text, sizeof text, "Invalid raw data buffer size [%d:%d]\r\n", int(capacity), int(values));
    DebugOut(text);
}

int ReceiveOlderFrame(PacketReader& rd, const PacketHeader& h, IRF_IR_CAM_DATA_T* r) {
    uint32_t values = 0, width = 0, height = 0;
    const int model = OlderFrameValues(r->dataBlock, values, width, height);
    if (model != IRF_NO_ERROR) return model;
    if (h.length < kHeaderSize || PayloadLength(h) != size_t(values) * 2) return IRF_PAYLOAD_LENGTH_ERROR;
    // A short caller buffer does not refuse the frame here, as it does in ReceiveFrame: it is
    // filled as far as it reaches and the shortage goes to the debug output.
    const uint32_t copied = r->rawCapacity < values ? r->rawCapacity : values;
    if (copied < values) ReportShortRawBuffer(r->rawCapacity, values);

    // Up to level 32 no slot is involved, so the values go directly to the caller's buffer.
    if (block::DataLevel(r->dataBlock) <= 32) {
        const int st = rd.Read(r->rawBuffer, size_t(copied) * 2);
        if (st != IRF_NO_ERROR) return st;
        // The part that did not fit must still be taken off the stream. With room for 76800 of
        // 307840 values, 153600 bytes are stored and 462080 drained.
        const int drained = rd.Skip(size_t(values - copied) * 2);
        if (drained != IRF_NO_ERROR) return drained;
    } else {
        // From level 33 the slot is needed; ReceiveOlderDataBlock binds it, so the data block has
        // to come first.
        IRCamDataSlot* slot = RecordSlot(r);
        if (!slot) return IRF_HANDLE_ERROR;
        // The full frame fits the slot's path, so nothing is left to drain even when the caller's
        // buffer is short.
        const int st = rd.Read(slot->frameBuffer, size_t(values) * 2);
        if (st != IRF_NO_ERROR) return st;
        // The result of the correction does not stop the frame here, while ReceiveFrame returns it
        // as the status.
        if (r->offsetCorrection == 1)
            ApplyOffsetCorrection(*slot, r->dataBlock, width, height, MetadataRule::KeepUnknown);
        // Copied after the correction step, where ReceiveFrame copies before it.
        std::memcpy(r->rawBuffer, slot->frameBuffer, size_t(copied) * 2);
        BoxMean3x3(slot->frameBuffer, slot->smoothBuffer, slot->sumBuffer, width, height);
    }
    r->lastKind = IRF_KIND_IR_DATA;
    return IRF_NO_ERROR;
}

int ReceiveOlderDataBlock(SOCKET sock, PacketReader& rd, const PacketHeader& h, IRF_IR_CAM_DATA_T* r) {
    const int st = rd.ReadExact(h, r->dataBlock, IRF_DATA_BLOCK_SIZE);
    if (st != IRF_NO_ERROR) return st;
    const uint8_t level = block::DataLevel(r->dataBlock);
    // Later code reads the block in the current layout, so an old one is rearranged at once. This
    // also sets the model byte to 0, which OlderFrameValues and ReceiveRawBlock require at these
    // levels.
    if (level <= 16) RepackOldDataBlock(r->dataBlock);
    // Levels up to 32 are stored without a slot, since ReceiveOlderFrame uses one from 33 up.
    if (level >= 33) {
        const int bound = BuildConnectionSlot(sock, r);
        if (bound != IRF_NO_ERROR) return bound;
    }
    r->lastKind = IRF_KIND_CAM_DATA;
    return IRF_NO_ERROR;
}

int ReceiveRawBlock(PacketReader& rd, const PacketHeader& h, IRF_IR_CAM_DATA_T* r) {
    const uint8_t level = block::DataLevel(r->dataBlock), model = block::Model(r->dataBlock);
    // Needs a data block of a level below 32 in the record, as the expected size comes from it.
    if (level >= 32) return IRF_UNKNOWN_PACKET;
    uint32_t bytes;
    if (level >= 17) {
        if (model != 1) return IRF_UNSUPPORTED_MODEL;
        // The same numbers as in OlderFrameValues, but counted in bytes: one byte per value, half
        // the payload of a frame.
        bytes = 307840;
    } else {
        if (model != 0) return IRF_UNSUPPORTED_MODEL;
        const uint8_t variant = block::SensorVariant(r->dataBlock);
        bytes = variant == 0 ? 76800 : variant == 1 ? 110592 : 0;
    }
    if (h.length < kHeaderSize || PayloadLength(h) != bytes) return IRF_PAYLOAD_LENGTH_ERROR;
    // The capacity is given in 16-bit values. A capacity of 38400 is 76800 bytes and just holds
    // the block of variant 0.
    const size_t capacityBytes = size_t(r->rawCapacity) * 2;
    const size_t copied = bytes < capacityBytes ? bytes : capacityBytes;
    int st = rd.Read(r->rawBuffer, copied);
    if (st == IRF_NO_ERROR) st = rd.Skip(bytes - copied);
    if (st != IRF_NO_ERROR) return st;
    // Reported after the drain, so the stream is at the next header. The buffer holds the part
    // that fitted and the kind stays NONE.
    if (copied < bytes) return IRF_RAW_BUFFER_TOO_SMALL;
    r->lastKind = IRF_KIND_RAW_DATA;
    return IRF_NO_ERROR;
}

// Common start of the record readers: argument checks, kind -1, header, magic, length.
int BeginRecordRead(SOCKET sock, HANDLE* timer, IRF_IR_CAM_DATA_T* r, PacketReader& rd, PacketHeader& h) {
    if (!r || !timer) return IRF_ARGUMENT_ERROR;
    // Cleared before the remaining checks, so a kind from an earlier packet cannot be taken for
    // the result of a failed call.
    r->lastKind = IRF_KIND_NONE;
    if (!r->rawBuffer || !r->stagingBuffer) return IRF_BUFFER_ERROR;
    const int st = rd.ReadHeader(h);
    if (st != IRF_NO_ERROR) return st;
    // Tested before the length, which means nothing in a header that lacks the magic.
    if (h.magic != kMagic) return RefuseBadMagic(sock, timer);
    // From here on PayloadLength cannot wrap below zero.
    if (h.length < kHeaderSize) return IRF_PAYLOAD_LENGTH_ERROR;
    return IRF_NO_ERROR;
}

}  // namespace

int RefuseBadMagic(SOCKET sock, HANDLE* timer) {
    // The returned status is the same whether or not the NAK could be sent.
    SendWithKeepAlive(sock, timer, BuildCommandPacket(_IRF_NAK, kIdFrame, 1));
    return IRF_BAD_MAGIC;
}

int ReadReply(PacketReader& rd, const PacketHeader& h, uint16_t& value1, uint16_t& value2) {
    uint8_t p[4];
    // Read into a local buffer first, so the caller's two values stay as they were when the read
    // fails.
    const int st = rd.ReadExact(h, p, sizeof p);
    if (st != IRF_NO_ERROR) return st;
    value1 = GetU16LE(p);
    value2 = GetU16LE(p + 2);
    return IRF_NO_ERROR;
}

void RepackOldDataBlock(uint8_t* dataBlock) {
    uint8_t old[IRF_DATA_BLOCK_SIZE];
    std::memcpy(old, dataBlock, sizeof old);  // new and old offsets overlap
    // Takes every source from the snapshot, so the order of the moves does not matter to what they
    // read.
    auto move = [&](int to, int from, int width) { std::memcpy(dataBlock + to, old + from, size_t(width)); };
    move(0, 0, 4);
    move(4, 4, 1);
    // Written as a constant, not moved: the size checks for levels up to 16 accept no model but 0.
    dataBlock[block::kModel] = 0;
    move(6, 11, 1);
    move(7, 52, 1);
    move(8, 5, 1);
    move(9, 6, 1);
    move(10, 7, 2);
    move(12, 9, 2);
    move(14, 12, 4);
    move(18, 16, 10);
    move(28, 26, 2);
    move(31, 28, 4);
    move(35, 32, 4);
    move(39, 36, 4);
    move(43, 40, 4);
    move(47, 44, 2);
    move(49, 46, 2);
    move(51, 48, 2);
    move(53, 50, 2);
    move(55, 53, 7);
    move(62, 60, 1);
    // Four single bytes become four 16-bit values: old offsets 61 to 64 go to 63, 65, 67 and 69.
    for (int i = 0; i < 4; ++i) PutU16LE(dataBlock + 63 + 2 * i, old[61 + i]);
    move(71, 65, 1);
    // The same widening for old offsets 66 to 69, which land at 72, 74, 76 and 78.
    for (int i = 0; i < 4; ++i) PutU16LE(dataBlock + 72 + 2 * i, old[66 + i]);
    // From offset 128 on, both layouts agree and the fields keep their places.
    move(128, 128, 5);
    move(133, 133, 2);
    move(135, 135, 196);
    // Levels up to 10 get fixed values here. This must follow the moves, because the one to offset
    // 128 would put the old bytes back.
    if (old[block::kDataLevel] <= 10) {
        PutU16LE(dataBlock + 128, 256);
        dataBlock[block::kRangeIndex] = 0;
    }
}

int ReceivePacket(SOCKET sock, HANDLE* timer, IRF_IR_CAM_DATA_T* r, DWORD timeoutMs) {
    // Checked here as well as in BeginRecordRead, because RecordReader already dereferences the
    // record.
    if (!r || !timer) return IRF_ARGUMENT_ERROR;
    PacketReader rd = RecordReader(sock, r, timeoutMs);
    PacketHeader h;
    const int begun = BeginRecordRead(sock, timer, r, rd, h);
    if (begun != IRF_NO_ERROR) return begun;
    // Each handler checks the payload length for its own id and sets the kind when it succeeds.
    switch (h.id) {
        case kIdAck:
        case kIdNak: return StoreReply(rd, h, r);
        case kIdFrame: return ReceiveFrame(rd, h, r);
        case kIdCamData: return ReceiveDataBlock(sock, rd, h, r);
        case kIdSysData: return StoreSysData(rd, h, r);
        case kIdCoreInfo: return StoreCoreInfo(rd, h, r);
        // The payload of an unknown id is left unread.
        default: return IRF_UNKNOWN_PACKET;
    }
}

}  // namespace qvlink

using namespace qvlink;

extern "C" {

IRF_STATUS GetIRImages2(SOCKET sock, HANDLE* timer, IRF_IR_CAM_DATA_T* record) {
    // Waits without a time limit, as frames of a stream may come at any interval.
    return IRF_STATUS(ReceivePacket(sock, timer, record, INFINITE));
}

IRF_STATUS QVAPI_GetIRImages(SOCKET sock, HANDLE* timer, IRF_IR_CAM_DATA_T* record) {
    return GetIRImages2(sock, timer, record);
}

IRF_STATUS GetIRImages(SOCKET sock, HANDLE* timer, IRF_IR_CAM_DATA_T* r) {
    if (!r || !timer) return IRF_ARGUMENT_ERROR;
    // Shares the record's staging with ReceivePacket, so bytes left over by one are found by the
    // other.
    PacketReader rd = RecordReader(sock, r, INFINITE);
    PacketHeader h;
    const int begun = BeginRecordRead(sock, timer, r, rd, h);
    if (begun != IRF_NO_ERROR) return IRF_STATUS(begun);
    switch (h.id) {
        case kIdAck:
        case kIdNak: return IRF_STATUS(StoreReply(rd, h, r));
        // The older handlers also accept data levels below 32, which ReceivePacket refuses, and
        // this entry point knows the raw block as well.
        case kIdFrame: return IRF_STATUS(ReceiveOlderFrame(rd, h, r));
        case kIdCamData: return IRF_STATUS(ReceiveOlderDataBlock(sock, rd, h, r));
        case kIdRawBlock: return IRF_STATUS(ReceiveRawBlock(rd, h, r));
        case kIdSysData: return IRF_STATUS(StoreSysData(rd, h, r));
        case kIdCoreInfo: return IRF_STATUS(StoreCoreInfo(rd, h, r));
        default: {
            char text[64];
            std::snprintf(text, sizeof text, "Not support packet type [%04X]\r\n", unsigned(h.id));
            DebugOut(text);
            return IRF_UNKNOWN_PACKET;
        }
    }
}

IRF_STATUS GetCamSysData(SOCKET sock, HANDLE* timer, IRF_CAM_SYS_DATA_T* sys) {
    if (!sys || !timer) return IRF_ARGUMENT_ERROR;
    // Reset first, so the kind tells the caller whether a system data payload arrived.
    sys->kind = IRF_KIND_NONE;
    sys->replyValue1 = sys->replyValue2 = 0;
    // No staging of its own: bytes of a following packet stay on the socket for the next reader.
    PacketReader rd(sock, kReplyWaitMs);
    PacketHeader h;
    const int st = rd.ReadHeader(h);
    if (st != IRF_NO_ERROR) return IRF_STATUS(st);
    if (h.id == kIdNak) {  // a NAK counts as one even without the magic
        // The length rule still holds: without a payload of exactly 4 bytes the length error is
        // returned instead of the NAK status.
        const int read = ReadReply(rd, h, sys->replyValue1, sys->replyValue2);
        return IRF_STATUS(read == IRF_NO_ERROR ? IRF_CAMERA_NAK : read);
    }
    if (h.magic != kMagic) return IRF_STATUS(RefuseBadMagic(sock, timer));
    if (h.length < kHeaderSize) return IRF_PAYLOAD_LENGTH_ERROR;
    // An ACK returns success with the kind still NONE, so a caller has to look at the kind before
    // using the payload.
    if (h.id == kIdAck) return IRF_STATUS(ReadReply(rd, h, sys->replyValue1, sys->replyValue2));
    if (h.id != kIdSysData) return IRF_UNKNOWN_PACKET;
    // Accepts a payload longer than the structure and drains the tail, whereas StoreSysData
    // insists on the exact length.
    const int read = rd.ReadPrefix(h, sys->payload, sizeof sys->payload);
    if (read != IRF_NO_ERROR) return IRF_STATUS(read);
    sys->kind = IRF_KIND_SYS_DATA;
    return IRF_NO_ERROR;
}

IRF_STATUS GetCamTempTable(SOCKET sock, HANDLE* timer, IRF_CAM_TEMP_TABLE_T* tables) {
    if (!tables || !timer) return IRF_ARGUMENT_ERROR;
    // One reader serves both packets, so the time limit covers the pair and not each packet
    // separately.
    PacketReader rd(sock, kReplyWaitMs);
    // One packet, or 0x37 followed by one more.
    for (int packet = 0; packet < 2; ++packet) {
        PacketHeader h;
        const int st = rd.ReadHeader(h);
        if (st != IRF_NO_ERROR) return IRF_STATUS(st);
        // Cleared for each packet, so values from a reply always belong to the packet read last.
        tables->replyValue1 = tables->replyValue2 = 0;
        if (h.id == kIdNak) {
            const int read = ReadReply(rd, h, tables->replyValue1, tables->replyValue2);
            return IRF_STATUS(read == IRF_NO_ERROR ? IRF_CAMERA_NAK : read);
        }
        if (h.magic != kMagic) return IRF_STATUS(RefuseBadMagic(sock, timer));
        if (h.length < kHeaderSize) return IRF_PAYLOAD_LENGTH_ERROR;
        if (h.id == kIdAck) return IRF_STATUS(ReadReply(rd, h, tables->replyValue1, tables->replyValue2));
        if (h.id != kIdTempTable37 && h.id != kIdTempTable38) return IRF_UNKNOWN_PACKET;
        // The id picks the destination, so either table can arrive alone or as the second packet.
        uint8_t* dest = h.id == kIdTempTable37 ? tables->table37 : tables->table38;
        const int read = rd.ReadPrefix(h, dest, kTempTablePayload);
        if (read != IRF_NO_ERROR) return IRF_STATUS(read);
        // Set as soon as one table is stored; it stays set if reading the second packet fails, so
        // the status must be checked too.
        tables->kind = IRF_KIND_TEMP_TABLE;
        // Table 38 ends the exchange, while table 37 makes the loop wait for one more packet.
        if (h.id == kIdTempTable38) break;
    }
    return IRF_NO_ERROR;
}

}  // extern "C"
