#include "app/foundation/data_loader.h"

#include "app/foundation/environment.h"
#include "app/foundation/file_helper.h"
#include "app/foundation/logger.h"
#include "app/foundation/my_helper.h"
#include "app/foundation/settings_json.h"
#include "mfc/conversion.h"

#include <cstdio>

using namespace settings_json;

namespace {

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

bool ReadWholeFile(const CString& path, std::string& bytes) {
    FilePtr file(_wfopen(path, L"rb"));
    if (!file) return false;
    char buffer[16384];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file.get())) > 0) bytes.append(buffer, n);
    return !ferror(file.get());
}

bool WriteWholeFile(const CString& path, const std::string& bytes) {
    FilePtr file(_wfopen(path, L"wb"));
    if (!file) return false;
    if (fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return false;
    return fflush(file.get()) == 0;
}

}  // namespace

DataLoader& DataLoader::GetInstance() {
    // The loader thread logs: the logger (and the environment before it) must
    // outlive the store, so both are built first.
    Logger::GetInstance();
    static DataLoader loader(FileHelper::GetModuleFolderPath(L"halvex_data.json"), EnvironmentMan::GetInstance());
    return loader;
}

DataLoader::DataLoader(const CString& filePath, EnvironmentMan& environment)
    : filePath_(filePath), environment_(environment), thread_(CString()),
      stopEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      loadEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      saveEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      loadDoneEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    thread_.Run(this, &DataLoader::ThreadProc);
}

DataLoader::~DataLoader() {
    if (thread_.IsRunning()) {
        SetEvent(stopEvent_);
        WaitThreadPumpingMessages(&thread_);
    }
    thread_.Stop(INFINITE);
    for (HANDLE h : {stopEvent_, loadEvent_, saveEvent_, loadDoneEvent_})
        if (h) CloseHandle(h);
}

int DataLoader::ThreadProc(void*) {
    if (!FileHelper::IsFile(filePath_)) CreateDefaultFile();
    // A pending save goes before a pending load, so that a load never reads
    // the file over a change that was not written yet.
    HANDLE events[3] = {stopEvent_, saveEvent_, loadEvent_};
    for (;;) {
        DWORD result = WaitForMultipleObjects(3, events, FALSE, INFINITE);
        if (result == WAIT_OBJECT_0 + 1) {
            SaveFile();
        } else if (result == WAIT_OBJECT_0 + 2) {
            if (LoadFile()) ReadEnvironment();
            SetEvent(loadDoneEvent_);
        } else {
            // Stop, or a failed wait: a save requested just before still happens.
            if (WaitForSingleObject(saveEvent_, 0) == WAIT_OBJECT_0) SaveFile();
            if (result != WAIT_OBJECT_0) {
                Logger::GetInstance().WriteFormat(L">> [E] < DataLoader > wait failed (%lu).", GetLastError());
                SetEvent(loadDoneEvent_);
            }
            return 0;
        }
    }
}

void DataLoader::LoadAndWait() {
    // A loader that could not start, or ended on a failed wait, would never
    // answer.
    if (!thread_.IsRunning()) return;
    SetEvent(loadEvent_);
    WaitForSingleObject(loadDoneEvent_, INFINITE);
}

void DataLoader::RequestSave() {
    if (m_saveSuspend.load() == 0) SetEvent(saveEvent_);
}

CString DataLoader::GetCameraKey() const {
    ScopedLock guard(documentLock_);
    return cameraKey_;
}

Json::Value DataLoader::GetDocumentCopy() {
    ScopedLock guard(documentLock_);
    return document_;
}

void DataLoader::CreateDefaultFile() {
    {
        // Fails for a folder of that name: then nothing more is done.
        ScopedLock fileGuard(fileLock_);
        FilePtr file(_wfopen(filePath_, L"wb"));
        if (!file) return;
    }
    WriteEnvironment();
    SaveFile();
}

void DataLoader::WriteEnvironment() {
    ScopedLock guard(documentLock_);
    Json::Value& env = EnsureObject(document_, "ENVIRONMENT");
    EnvironmentMan& e = environment_;
    WriteInt(env, "LOG_LIMIT_DAY", e.LOG_LIMIT_DAY);
    WriteInt(env, "TEMP_FORMAT", e.TEMP_FORMAT);
    WriteInt(env, "OUTPUT_INTERVAL", e.OUTPUT_INTERVAL);
    WriteInt(env, "REFRESH_INTERVAL", e.REFRESH_INTERVAL);
    WriteInt(env, "TIMESTAMP_FORMAT", e.TIMESTAMP_FORMAT);
    WriteInt(env, "RAW_REC_FILE_SIZE", e.RAW_REC_FILE_SIZE);
    WriteText(env, "OUTPUT_PATH", e.GetOutputPath());
    WriteInt(env, "LANGUAGE", e.LANGUAGE);
    WriteInt(env, "IMG_INC_TIMESTAMP", e.IMG_INC_TIMESTAMP);
    WriteInt(env, "IMG_TIMESTAMP_LOC", e.IMG_TIMESTAMP_LOC);
    WriteInt(env, "IMG_SIZE", e.IMG_SIZE);
    WriteInt(env, "IMG_INC_COLORBAR", e.IMG_INC_COLORBAR);
    WriteInt(env, "IMG_INC_INDICATOR", e.IMG_INC_INDICATOR);
    WriteInt(env, "IMG_INC_ROI", e.IMG_INC_ROI);
    WriteInt(env, "ALM_THRESHOLD", e.ALM_THRESHOLD);
    WriteInt(env, "ALM_DELAY", e.ALM_DELAY);
    WriteInt(env, "ALM_INTERVAL", e.ALM_INTERVAL);
}

bool DataLoader::LoadFile() {
    std::string bytes;
    {
        ScopedLock fileGuard(fileLock_);
        if (!ReadWholeFile(filePath_, bytes)) return false;
    }
    Json::Value parsed;
    std::string errors;
    bool ok = ParseText(bytes, parsed, errors) && parsed.isObject();
    if (!ok) {
        // The document stays as it was; the unreadable bytes are kept aside
        // so that the next save cannot destroy what they held. When even that
        // fails, the file itself is not overwritten until it loads.
        CString aside = filePath_ + L".bad";
        bool keptAside;
        {
            ScopedLock fileGuard(fileLock_);
            keptAside = WriteWholeFile(aside, bytes);
        }
        protectFile_ = !keptAside;
        Logger::GetInstance().WriteFormat(L">> [E] < DataLoader > settings file is not valid, kept as [%s]: %s",
                                          aside.GetString(), MultiByteToWide(errors, CP_UTF8).GetString());
        if (!keptAside)
            Logger::GetInstance().WriteFormat(
                L">> [E] < DataLoader > cannot write [%s]: the settings file is not saved until it loads.",
                aside.GetString());
        bool hasEnvironment;
        {
            ScopedLock guard(documentLock_);
            hasEnvironment = FindObject(document_, "ENVIRONMENT") != nullptr;
        }
        if (!hasEnvironment) WriteEnvironment();
        return false;
    }
    protectFile_ = false;
    ScopedLock guard(documentLock_);
    document_.swap(parsed);
    return true;
}

bool DataLoader::SaveFile() {
    if (protectFile_) return false;
    std::string text;
    {
        ScopedLock guard(documentLock_);
        text = ToFileText(document_);
    }
    // The UI thread (BindCamera) and the loader thread both save.
    ScopedLock fileGuard(fileLock_);
    CString temporary = filePath_ + L".tmp";
    if (!WriteWholeFile(temporary, text)) {
        DeleteFileW(temporary);
        return false;
    }
    if (MoveFileExW(temporary, filePath_, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    // The file may be open elsewhere without delete sharing: copy over it instead.
    bool copied = CopyFileW(temporary, filePath_, FALSE) != FALSE;
    DeleteFileW(temporary);
    return copied;
}

void DataLoader::ReadEnvironment() {
    ScopedLock guard(documentLock_);
    const Json::Value* env = FindObject(document_, "ENVIRONMENT");
    if (!env) return;
    EnvironmentMan& e = environment_;
    auto readInt = [env](const char* key, std::atomic<int>& field) {
        int value;
        if (ReadInt(*env, key, value)) field = value;
    };
    readInt("LOG_LIMIT_DAY", e.LOG_LIMIT_DAY);
    readInt("TEMP_FORMAT", e.TEMP_FORMAT);
    readInt("OUTPUT_INTERVAL", e.OUTPUT_INTERVAL);
    readInt("REFRESH_INTERVAL", e.REFRESH_INTERVAL);
    readInt("TIMESTAMP_FORMAT", e.TIMESTAMP_FORMAT);
    readInt("RAW_REC_FILE_SIZE", e.RAW_REC_FILE_SIZE);
    CString outputPath;
    if (ReadText(*env, "OUTPUT_PATH", outputPath)) e.SetOutputPath(outputPath);
    readInt("LANGUAGE", e.LANGUAGE);
    readInt("IMG_INC_TIMESTAMP", e.IMG_INC_TIMESTAMP);
    readInt("IMG_TIMESTAMP_LOC", e.IMG_TIMESTAMP_LOC);
    readInt("IMG_SIZE", e.IMG_SIZE);
    readInt("IMG_INC_COLORBAR", e.IMG_INC_COLORBAR);
    readInt("IMG_INC_INDICATOR", e.IMG_INC_INDICATOR);
    readInt("IMG_INC_ROI", e.IMG_INC_ROI);
    readInt("ALM_THRESHOLD", e.ALM_THRESHOLD);
    readInt("ALM_DELAY", e.ALM_DELAY);
    readInt("ALM_INTERVAL", e.ALM_INTERVAL);
}

bool DataLoader::BindCamera(CameraSettingsTarget* camera, const CString& cameraKey, const CString& cameraListText) {
    if (!camera || cameraKey.IsEmpty()) {
        Logger::GetInstance().WriteFormat(L">> [E] < DataLoader > bind refused: no camera key.");
        return false;
    }
    {
        ScopedLock guard(documentLock_);
        camera_ = camera;
        cameraKey_ = cameraKey;
        Json::Value& cameras = EnsureObject(document_, "THERMAL_CAMERA");
        std::string key = ToAnsi(cameraKey);
        bool isNew = !HasMember(cameras, key);
        Json::Value& cameraObject = EnsureObject(cameras, key);
        if (isNew) WriteGeneralDefaults(cameraObject);
        Json::Value& general = EnsureObject(cameraObject, "GENERAL");
        WriteText(general, "IP_ADDR", cameraListText);
        WriteText(general, "DATE_TIME", MyHelper::FormatNow(L"%Y-%m-%d %H:%M:%S"));
    }
    SaveFile();
    ReadGeneral();
    ReadIsotherms();
    ReadROIs();
    ReadTempCorrection();
    ReadAlarms();
    return true;
}

const Json::Value* DataLoader::CameraObject() const {
    if (!camera_) return nullptr;
    const Json::Value* cameras = FindObject(document_, "THERMAL_CAMERA");
    return cameras ? FindObject(*cameras, ToAnsi(cameraKey_)) : nullptr;
}
