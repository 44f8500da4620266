#include "app/camera/file_source.h"

namespace {

// This build has no playback: every open fails as a file that cannot be opened.
class NoFileSource : public FileSource {
public:
    int Open(const CString&, IRF_IR_CAM_DATA_T&) override { return IRF_FILE_OPEN_ERROR; }
    void Close(IRF_IR_CAM_DATA_T&) override {}
    int ReadNext(uint16_t*, uint32_t, IRF_IR_CAM_DATA_T&) override { return IRF_FILE_READ_ERROR; }
    int FrameCount() const override { return 0; }
    int CurrentFrame() const override { return 0; }
    int64_t FrameTime() const override { return 0; }
};

}  // namespace

std::unique_ptr<FileSource> MakeFileSource() { return std::make_unique<NoFileSource>(); }
