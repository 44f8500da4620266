#include "app/camera/file_source.h"

#include "app/camera/playback/ir_file_loader.h"

namespace {

// The camera's file source over the playback loader: the loader keeps the cursor, mode, loop and range that
// the playback bar sets; each pipeline pass applies the mode once and reads the frame under the cursor.
class LoaderFileSource : public FileSource {
public:
    int Open(const CString& path, IRF_IR_CAM_DATA_T& record) override {
        loader_.SetOwner(&record);
        return loader_.Open(path.GetString());
    }
    void Close(IRF_IR_CAM_DATA_T&) override { loader_.Close(); }
    int ReadNext(uint16_t* frame, uint32_t rawCapacity, IRF_IR_CAM_DATA_T&) override {
        interval_ = kNotPlaying;
        loader_.Advance();
        if (loader_.HoldsCursorFrame()) {
            // A range of one frame played in a loop.
            interval_ = loader_.PlayIntervalMs();
            return kSameFrame;
        }
        const IRF_STATUS status = loader_.Read(frame, rawCapacity);
        if (status == IRF_NO_ERROR || status == IRF_END_OF_STREAM) {
            loader_.PauseAtRangeEdge();
            interval_ = loader_.PlayIntervalMs();
        }
        return status == IRFileLoader::kNoFrameAtCursor ? kNothingRead : status;
    }
    uint32_t PlayIntervalMs() const override { return interval_; }
    void SetCommandSignal(HANDLE event) override { loader_.SetCommandSignal(event); }
    int FrameCount() const override { return loader_.GetFrameCount(); }
    int CurrentFrame() const override { return loader_.GetCurrentFrame(); }
    int64_t FrameTime() const override { return loader_.GetFrameTime(); }
    IRFileLoader* Loader() override { return &loader_; }

private:
    IRFileLoader loader_;
    uint32_t interval_ = kNotPlaying;
};

}  // namespace

std::unique_ptr<FileSource> MakeFileSource() { return std::make_unique<LoaderFileSource>(); }

static_assert(FileSource::kNotPlaying == PlayClock::kNotPlaying, "one value says the playback does not move on");
