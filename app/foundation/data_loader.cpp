#include "app/foundation/data_loader.h"

#include "app/foundation/environment.h"
#include "app/foundation/file_helper.h"
#include "app/foundation/logger.h"
#include "app/foundation/my_helper.h"
#include "app/foundation/settings_json.h"
#include "app/foundation/settings_readers.h"
#include "app/foundation/settings_sections.h"
#include "app/foundation/settings_writers.h"
#include "common/pumping_wait.h"
#include "mfc/conversion.h"

#include <algorithm>

using namespace settings_json;

namespace {

CString SystemErrorText(DWORD error) {
    wchar_t* text = nullptr;
    DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    CString result = length ? CString(text, static_cast<int>(length)) : CString();
    if (text) LocalFree(text);
    result.Trim();
    return FormatString(L"%s (%lu)", result.GetString(), error);
}

void LogFileError(const wchar_t* action, const CString& path, DWORD error) {
    Logger::GetInstance().WriteFormat(L">> [E] < DataLoader > cannot %s [%s]: %s", action, path.GetString(),
                                      SystemErrorText(error).GetString());
}

// Both return 0 or the system error code. The sharing is the C runtime's, so
// that the file behaves as it did when it was opened with _wfopen.
constexpr DWORD kShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;

DWORD ReadWholeFile(const CString& path, std::string& bytes) {
    halvex::HandleOwner file(
        CreateFileW(path, GENERIC_READ, kShareReadWrite, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return GetLastError();
    char buffer[16384];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file.get(), buffer, sizeof(buffer), &n, nullptr)) return GetLastError();
        if (n == 0) return ERROR_SUCCESS;
        bytes.append(buffer, n);
    }
}

DWORD WriteWholeFile(const CString& path, const std::string& bytes) {
    halvex::HandleOwner file(
        CreateFileW(path, GENERIC_WRITE, kShareReadWrite, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return GetLastError();
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
        return GetLastError();
    return written == bytes.size() ? ERROR_SUCCESS : ERROR_HANDLE_DISK_FULL;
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
    : filePath_(filePath),
      environment_(environment),
      thread_(CString()),
      stopEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      loadEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      saveEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    // Named, so that a forced end's list of threads left running says which it was.
    thread_.Run(this, &DataLoader::ThreadProc, L"*** settings thread ***");
}

DataLoader::~DataLoader() {
    if (thread_.IsRunning()) {
        SetEvent(stopEvent_.get());
        WaitThreadPumpingMessages(&thread_);
    }
    thread_.Stop(INFINITE);
}

int DataLoader::ThreadProc(void*) {
    if (!FileHelper::IsFile(filePath_)) CreateDefaultFile();
    // A pending save goes before a pending load, so that a load never reads
    // the file over a change that was not written yet.
    HANDLE events[3] = {stopEvent_.get(), saveEvent_.get(), loadEvent_.get()};
    for (;;) {
        DWORD result = WaitForMultipleObjects(3, events, FALSE, INFINITE);
        if (result == WAIT_OBJECT_0 + 1) {
            SaveFile();
        } else if (result == WAIT_OBJECT_0 + 2) {
            // Every request counted by now is answered by this load: it
            // starts after each of them was made.
            uint64_t covered;
            {
                std::lock_guard<std::mutex> guard(loadMutex_);
                covered = loadsRequested_;
                // A signal left by a request counted here would only cause a
                // second load that nobody waits for.
                ResetEvent(loadEvent_.get());
            }
            if (LoadFile()) ReadEnvironment();
            {
                std::lock_guard<std::mutex> guard(loadMutex_);
                loadsAnswered_ = covered;
                WakeWaiters();
            }
        } else {
            // Stop, or a failed wait: a save requested just before still happens.
            if (WaitForSingleObject(saveEvent_.get(), 0) == WAIT_OBJECT_0) SaveFile();
            if (result != WAIT_OBJECT_0)
                Logger::GetInstance().WriteFormat(L">> [E] < DataLoader > wait failed (%lu).", GetLastError());
            {
                std::lock_guard<std::mutex> guard(loadMutex_);
                loaderEnded_ = true;
                WakeWaiters();
            }
            return 0;
        }
    }
}

void DataLoader::WakeWaiters() {
    for (HANDLE waiter : waiters_) SetEvent(waiter);
}

void DataLoader::LoadAndWait() {
    halvex::HandleOwner woken(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!woken) return;
    uint64_t ticket;
    {
        std::lock_guard<std::mutex> guard(loadMutex_);
        // A loader that could not start, or has ended, would never answer.
        if (loaderEnded_ || !thread_.IsRunning()) return;
        ticket = ++loadsRequested_;
        waiters_.push_back(woken.get());
        // Several requests made before the loader wakes share one load.
        SetEvent(loadEvent_.get());
    }
    // The window thread that connects waits here while the loader reads the file, and first writes a save that
    // came before: for as long as that takes, what other threads send to its windows is still answered. Nothing
    // posted is taken, so no click or paint runs in the middle of the caller's work.
    for (;;) {
        halvex::WaitServingSentMessages(woken.get(), INFINITE);
        std::lock_guard<std::mutex> guard(loadMutex_);
        if (loadsAnswered_ >= ticket || loaderEnded_) {
            waiters_.erase(std::find(waiters_.begin(), waiters_.end(), woken.get()));
            return;
        }
        // Woken by a load that an earlier request started: the loader sets the event again under this lock.
        ResetEvent(woken.get());
    }
}

void DataLoader::RequestSave() {
    if (m_saveSuspend.load() == 0) SetEvent(saveEvent_.get());
}

void DataLoader::EditUnderLock(const std::function<bool(Json::Value& document)>& edit) {
    bool changed;
    {
        // The loader thread formats the document for a save under the same lock.
        ScopedLock guard(documentLock_);
        changed = edit(document_);
    }
    if (changed) RequestSave();
}

Json::Value* DataLoader::BoundCameraMember(Json::Value& document, CameraMember member) {
    if (cameraKey_.IsEmpty()) return nullptr;
    const std::string key = ToAnsi(cameraKey_);
    if (member == CameraMember::Create)
        return &EnsureObject(EnsureObject(document, settings_sections::kThermalCamera), key);
    // Looked up without operator[], which would add what it does not find.
    const Json::Value* cameras = FindObject(document, settings_sections::kThermalCamera);
    if (!cameras || !FindObject(*cameras, key)) return nullptr;
    return &document[settings_sections::kThermalCamera][key];
}

void DataLoader::SaveEnvironment() {
    EditDocument([this](Json::Value& document) { settings_writers::WriteEnvironment(document, environment_); });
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
        if (DWORD error = WriteWholeFile(filePath_, std::string())) {
            LogFileError(L"create", filePath_, error);
            return;
        }
    }
    WriteEnvironment();
    SaveFile();
}

void DataLoader::WriteEnvironment() {
    ScopedLock guard(documentLock_);
    settings_writers::WriteEnvironment(document_, environment_);
}

void DataLoader::ReadEnvironment() {
    ScopedLock guard(documentLock_);
    settings_readers::ReadEnvironment(document_, environment_);
}

bool DataLoader::LoadFile() {
    std::string bytes;
    {
        ScopedLock fileGuard(fileLock_);
        if (DWORD error = ReadWholeFile(filePath_, bytes)) {
            LogFileError(L"read", filePath_, error);
            return false;
        }
    }
    Json::Value parsed;
    std::string errors;
    bool ok = ParseText(bytes, parsed, errors) && parsed.isObject();
    if (!ok) {
        // The document stays as it was; the unreadable bytes are kept aside
        // so that the next save cannot destroy what they held. When even that
        // fails, the file itself is not overwritten until it loads.
        CString aside = filePath_ + L".bad";
        DWORD asideError;
        {
            ScopedLock fileGuard(fileLock_);
            asideError = WriteWholeFile(aside, bytes);
        }
        protectFile_ = asideError != ERROR_SUCCESS;
        Logger::GetInstance().WriteFormat(L">> [E] < DataLoader > settings file is not valid, kept as [%s]: %s",
                                          aside.GetString(), MultiByteToWide(errors, CP_UTF8).GetString());
        if (asideError)
            Logger::GetInstance().WriteFormat(
                L">> [E] < DataLoader > cannot write [%s]: %s; the settings file is not saved until it loads.",
                aside.GetString(), SystemErrorText(asideError).GetString());
        bool hasEnvironment;
        {
            ScopedLock guard(documentLock_);
            hasEnvironment = FindObject(document_, settings_sections::kEnvironment) != nullptr;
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
    if (DWORD error = WriteWholeFile(temporary, text)) {
        LogFileError(L"write", temporary, error);
        DeleteFileW(temporary);
        return false;
    }
    if (MoveFileExW(temporary, filePath_, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    // The file may be open elsewhere without delete sharing: copy over it instead.
    bool copied = CopyFileW(temporary, filePath_, FALSE) != FALSE;
    DWORD error = copied ? ERROR_SUCCESS : GetLastError();
    DeleteFileW(temporary);
    // The previous file is still whole: the text never went into it.
    if (!copied) LogFileError(L"replace", filePath_, error);
    return copied;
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
        Json::Value& cameras = EnsureObject(document_, settings_sections::kThermalCamera);
        std::string key = ToAnsi(cameraKey);
        bool isNew = !HasMember(cameras, key);
        Json::Value& cameraObject = EnsureObject(cameras, key);
        if (isNew) settings_writers::WriteGeneralDefaults(cameraObject);
        Json::Value& general = EnsureObject(cameraObject, settings_sections::kGeneral);
        WriteText(general, settings_sections::kCameraAddress, cameraListText);
        WriteText(general, settings_sections::kBindTime, MyHelper::FormatNow(L"%Y-%m-%d %H:%M:%S"));
    }
    SaveFile();
    ReadCameraSections();
    return true;
}

void DataLoader::ReadCameraSections() {
    ScopedLock guard(documentLock_);
    Json::Value* camera = CameraObject();
    if (!camera) return;
    {
        // The camera may already stream: its frames take the configuration lock, so they see all of this or
        // none of it.
        struct ConfigurationHold {
            CameraSettingsTarget* target;
            explicit ConfigurationHold(CameraSettingsTarget* t) : target(t) { target->LockConfiguration(); }
            ~ConfigurationHold() { target->UnlockConfiguration(); }
        } hold(camera_);
        settings_readers::ReadGeneral(*camera, *camera_);
        for (int i = 0; i < kIsothermCount; ++i)
            settings_readers::ReadIsotherm(*camera, i, camera_->GetIsotherm(i));
        for (int slot = 1; slot < kROISlotCount; ++slot)
            settings_readers::ReadROI(*camera, slot, camera_->GetROISlot(slot));
        settings_readers::ReadTempCorrection(*camera, camera_->GetROISlot(0));
    }
    for (int i = 0; i < kAlarmCount; ++i) settings_readers::ReadAlarm(*camera, i, camera_->GetAlarmSlot(i));
}

Json::Value* DataLoader::CameraObject() {
    if (!camera_) return nullptr;
    return BoundCameraMember(document_, CameraMember::Existing);
}
