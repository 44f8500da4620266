#include "ir_file_loader.h"

#include <climits>
#include <cstddef>
#include <cstring>

#include "app/foundation/logger.h"
#include "qvlink/data_block.h"

namespace {

// Leading row, image and metadata row of 16-bit values, as every recorder of this application stores them.
constexpr int64_t FrameBytesOf(int64_t width, int64_t height) { return (height + 2) * width * 2; }

bool SensorSize(uint8_t model, int& width, int& height) {
    switch (model) {
        case IRF_MODEL_ALDER:
            width = 384;
            height = 288;
            return true;
        case IRF_MODEL_BIRCH:
            width = 640;
            height = 480;
            return true;
        case IRF_MODEL_CEDAR:
            width = 1024;
            height = 768;
            return true;
        default: return false;
    }
}

// A path cut to the buffer, or with characters replaced by the code page's default, would name another
// file: both are refused instead.
bool ToAnsiPath(const CString& path, char (&ansi)[IRFileLoader::kAnsiPathBytes]) {
    std::memset(ansi, 0, sizeof ansi);
    const int length = path.GetLength();
    if (length == 0) return true;  // the SDK refuses the empty path itself
    BOOL usedDefault = FALSE;
    const int written = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.GetString(), length, ansi,
                                            IRFileLoader::kAnsiPathBytes - 1, nullptr, &usedDefault);
    return written > 0 && !usedDefault;
}

}  // namespace

IRFileLoader::IRFileLoader() = default;

IRFileLoader::~IRFileLoader() {
    if (file_) QVAPI_CloseQTF(&file_, owner_);
}

IRF_STATUS IRFileLoader::Open(const wchar_t* path) {
    if (file_) Close();
    filePath_ = CString(path);
    if (!owner_) return IRF_ARGUMENT_ERROR;
    char ansi[kAnsiPathBytes];
    if (!ToAnsiPath(filePath_, ansi)) return IRF_FILE_OPEN_ERROR;

    // Filled into locals and kept only when the file is accepted: a refused file leaves the loader as it was.
    FILE* file = nullptr;
    IRF_IR_FILE_HEADER_T fileHeader{};
    IRF_IR_DATA_HEADER_T dataHeader{};
    uint64_t fileSize = 0, firstFrame = 0;
    const IRF_STATUS opened = QVAPI_OpenQTF(&file, ansi, &fileHeader, &dataHeader, owner_, &fileSize, &firstFrame);
    if (opened != IRF_NO_ERROR) return opened;

    // The header's size decides how much every read writes into the camera's raw buffer, and the engine is
    // built for the model's sensor: a file must agree with both before its first read.
    IRF_STATUS status = IRF_NO_ERROR;
    const int width = fileHeader.width, height = fileHeader.height;
    int modelWidth = 0, modelHeight = 0;
    const uint8_t model = qvlink::block::Model(owner_->dataBlock);
    int64_t frameCount = 0;
    if (!SensorSize(model, modelWidth, modelHeight) || width != modelWidth || height != modelHeight) {
        Logger::GetInstance().WriteFormat(L">> [E] < IRFileLoader > image %d*%d does not match sensor(%d).", width,
                                          height, int(model));
        status = IRF_UNSUPPORTED_MODEL;
    } else if (uint64_t(width) * height + width > owner_->rawCapacity) {
        status = IRF_RAW_BUFFER_TOO_SMALL;
    } else {
        // The position after the headers is where the first frame starts (1022 for every file this
        // application writes).
        if (firstFrame <= fileSize)
            frameCount = int64_t((fileSize - firstFrame) / uint64_t(FrameBytesOf(width, height)));
        if (frameCount <= 0 || frameCount > INT_MAX) status = IRF_FILE_READ_ERROR;
    }
    if (status != IRF_NO_ERROR) {
        QVAPI_CloseQTF(&file, owner_);
        return status;
    }

    file_ = file;
    fileHeader_ = fileHeader;
    dataHeader_ = dataHeader;
    fileSize_ = fileSize;
    firstFrame_ = int64_t(firstFrame);
    width_ = width;
    height_ = height;
    frameBytes_ = int(FrameBytesOf(width, height));
    frameCount_.store(int(frameCount), std::memory_order_relaxed);
    rangeStart_.store(1, std::memory_order_relaxed);
    rangeEnd_.store(int(frameCount), std::memory_order_relaxed);
    // A close leaves the cursor at 1; starting from 0 lets the bar's first play show frame 1, not 2.
    currentFrame_.store(0, std::memory_order_relaxed);
    readOffset_ = -1;
    offsetFrame_ = 0;
    readFrame_ = 0;
    // Without it the frames play at the pace of unstamped ones.
    stampFile_.reset(CreateFileW(filePath_.GetString(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    pace_.Forget();
    return IRF_NO_ERROR;
}

void IRFileLoader::Close() {
    if (file_) QVAPI_CloseQTF(&file_, owner_);
    file_ = nullptr;
    ResetFile();
}

void IRFileLoader::ResetFile() {
    stampFile_.reset();
    steps_.store(0, std::memory_order_relaxed);
    pace_.Forget();
    rangeStart_.store(0, std::memory_order_relaxed);
    rangeEnd_.store(0, std::memory_order_relaxed);
    loop_.store(0, std::memory_order_relaxed);
    std::memset(&fileHeader_, 0, sizeof fileHeader_);
    std::memset(&dataHeader_, 0, sizeof dataHeader_);
    std::memset(&frameRow_, 0, sizeof frameRow_);
    frameTime_.store(0, std::memory_order_relaxed);
    fileSize_ = 0;
    readOffset_ = 0;
    offsetFrame_ = 0;
    readFrame_ = 0;
    firstFrame_ = 0;
    currentFrame_.store(1, std::memory_order_relaxed);
    frameBytes_ = 0;
    frameCount_.store(0, std::memory_order_relaxed);
    width_ = 0;
    height_ = 0;
}

int IRFileLoader::TakeStep() {
    int steps = steps_.load(std::memory_order_relaxed);
    while (steps != 0 && !steps_.compare_exchange_weak(steps, steps > 0 ? steps - 1 : steps + 1,
                                                       std::memory_order_relaxed)) {
    }
    return steps > 0 ? PLAY_STEP_FORWARD : steps < 0 ? PLAY_STEP_BACK : PLAY_PAUSE;
}

void IRFileLoader::Advance() {
    // The bar writes the mode before the cursor: reading them the other way round, and writing back only
    // over the values read, means a click or a slider move that lands mid-advance wins over the advance.
    int cursor = currentFrame_.load(std::memory_order_relaxed);
    int mode = playMode_.load(std::memory_order_relaxed);
    // A step moves the cursor by the count of steps, not by the mode, which a second step only writes again (and
    // which an advance that ran meanwhile may have turned into a pause): a step mode with no step left is one
    // taken already. Only the bar's last command can have left steps, and only one step a pass is taken.
    const int step = TakeStep();
    const int moveBy = step != PLAY_PAUSE ? step : Steps(mode) ? PLAY_PAUSE : mode;
    const int frameCount = frameCount_.load(std::memory_order_relaxed);
    const PlayPosition next = AdvancePlayPosition(moveBy, cursor, loop_.load(std::memory_order_relaxed),
                                                  rangeStart_.load(std::memory_order_relaxed),
                                                  rangeEnd_.load(std::memory_order_relaxed), frameCount);
    if (next.cursor != cursor) currentFrame_.compare_exchange_strong(cursor, next.cursor, std::memory_order_relaxed);
    if (steps_.load(std::memory_order_relaxed) != 0) {
        // More steps wait: the stream thread comes back at once for the next.
        Commanded();
    } else if (next.mode != mode) {
        playMode_.compare_exchange_strong(mode, next.mode, std::memory_order_relaxed);
    }
    offsetFrame_ = currentFrame_.load(std::memory_order_relaxed);
    readOffset_ = FrameOffsetAt(offsetFrame_, frameCount, frameBytes_, firstFrame_);
}

IRF_STATUS IRFileLoader::Read(uint16_t* frame, uint32_t capacity) {
    if (!file_) return IRF_FILE_OPEN_ERROR;
    if (!frame) return IRF_BUFFER_ERROR;
    if (uint64_t(width_) * height_ + width_ > capacity) return IRF_RAW_BUFFER_TOO_SMALL;
    // The SDK's position is unsigned: -1 would wrap past its size check and read wherever the stream is.
    if (readOffset_ < 0) return kNoFrameAtCursor;
    uint64_t position = uint64_t(readOffset_);
    const IRF_STATUS status = QVAPI_ReadForward_v2(file_, frame, uint32_t(width_) * uint32_t(height_), fileSize_,
                                                   &position, &frameRow_, 0, 32, owner_);
    readOffset_ = int64_t(position);
    const bool read = status == IRF_NO_ERROR || status == IRF_END_OF_STREAM;
    if (read) frameTime_.store(frameRow_.time, std::memory_order_relaxed);
    readFrame_ = read ? offsetFrame_ : 0;
    return status;
}

void IRFileLoader::PauseAtRangeEdge() {
    int mode = playMode_.load(std::memory_order_relaxed);
    if (mode != PLAY_FORWARD && mode != PLAY_BACKWARD) return;
    const int cursor = currentFrame_.load(std::memory_order_relaxed);
    const PlayPosition next = AdvancePlayPosition(mode, cursor, loop_.load(std::memory_order_relaxed),
                                                  rangeStart_.load(std::memory_order_relaxed),
                                                  rangeEnd_.load(std::memory_order_relaxed),
                                                  frameCount_.load(std::memory_order_relaxed));
    // A command of the bar meanwhile wins.
    if (next.mode == PLAY_PAUSE && next.cursor == cursor)
        playMode_.compare_exchange_strong(mode, PLAY_PAUSE, std::memory_order_relaxed);
}

uint32_t IRFileLoader::PlayIntervalMs() {
    const int mode = playMode_.load(std::memory_order_relaxed);
    if (!file_ || (mode != PLAY_FORWARD && mode != PLAY_BACKWARD)) return PlayClock::kNotPlaying;
    const int cursor = currentFrame_.load(std::memory_order_relaxed);
    const int frameCount = frameCount_.load(std::memory_order_relaxed);
    const PlayPosition next = AdvancePlayPosition(mode, cursor, loop_.load(std::memory_order_relaxed),
                                                  rangeStart_.load(std::memory_order_relaxed),
                                                  rangeEnd_.load(std::memory_order_relaxed), frameCount);
    if (next.cursor == cursor) return PlayClock::kNotPlaying;
    return pace_.IntervalMs(cursor, next.cursor, frameCount);
}

bool IRFileLoader::ReadStamp(int frame, int64_t& seconds) const {
    const int64_t offset = FrameOffsetAt(frame, frameCount_.load(std::memory_order_relaxed), frameBytes_, firstFrame_);
    if (!stampFile_ || offset < 0) return false;
    IRF_WRITE_TEMPORARY_T row{};
    constexpr DWORD kLead = offsetof(IRF_WRITE_TEMPORARY_T, time) + sizeof row.time;
    OVERLAPPED at{};
    at.Offset = DWORD(uint64_t(offset));
    at.OffsetHigh = DWORD(uint64_t(offset) >> 32);
    DWORD done = 0;
    if (!ReadFile(stampFile_.get(), &row, kLead, &done, &at) || done != kLead) return false;
    if (row.marker != IRF_FRAME_MARKER) return false;
    seconds = row.time;
    return true;
}
