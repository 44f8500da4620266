#pragma once
// Owner of the settings document <exe>\halvex_data.json. Its loader thread
// creates a missing file and serves load and save requests; BindCamera binds a
// connected camera's MAC key and reads the camera's sections into its records.
#include "app/records/camera_records.h"
#include "app/foundation/lock.h"
#include "app/foundation/thread_ex.h"
#include "common/owned.h"
#include "mfc/cstring.h"

#include <json/json.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <type_traits>
#include <vector>

class EnvironmentMan;

class DataLoader {
public:
    static DataLoader& GetInstance();

    // Starts the loader thread at once.
    DataLoader(const CString& filePath, EnvironmentMan& environment);
    virtual ~DataLoader();
    DataLoader(const DataLoader&) = delete;
    DataLoader& operator=(const DataLoader&) = delete;

    // For writers that test the save-suspend flag and signal it themselves
    // (or use RequestSave).
    HANDLE GetSaveEvent() const { return saveEvent_.get(); }
    // Returns once the loader thread has read the file in a load that started
    // after this call (concurrent callers may share one); returns at once when
    // the loader thread no longer runs. A load-done event shared by callers
    // could answer one caller with another's earlier load, or wake one of two:
    // each caller has its own. Meanwhile the caller's thread answers the
    // messages other threads send to its windows.
    void LoadAndWait();

    // Does nothing while saves are suspended.
    void RequestSave();
    // Set around a series of writes that end in one save of the caller's own.
    std::atomic<int> m_saveSuspend{0};

    CString GetCameraKey() const;
    // Key of the camera's member of THERMAL_CAMERA; refuses an empty key.
    bool BindCamera(CameraSettingsTarget* camera, const CString& cameraKey, const CString& cameraListText);

    // The one way the program changes the document: edit runs under the document lock, and a save is
    // requested when it reports a change (an edit that returns nothing always does).
    template <class Edit>
    void EditDocument(Edit&& edit) {
        EditUnderLock([&](Json::Value& document) { return Changed(edit, document); });
    }
    // Whether a missing member of the bound camera is made, or the edit skipped.
    enum class CameraMember { Create, Existing };
    // The same on THERMAL_CAMERA / <bound camera>; nothing while no camera is bound.
    template <class Edit>
    void EditCamera(Edit&& edit, CameraMember member = CameraMember::Create) {
        EditUnderLock([&](Json::Value& document) {
            Json::Value* camera = BoundCameraMember(document, member);
            return camera && Changed(edit, *camera);
        });
    }
    // The environment settings into ENVIRONMENT, and a save.
    void SaveEnvironment();

    // For readers, the loader and tests; the program's changes go through the edits above.
    CSection& GetDocumentLock() { return documentLock_; }
    Json::Value& GetDocument() { return document_; }
    // A copy of the document taken under the lock.
    Json::Value GetDocumentCopy();

    // Writes the 17 keys of ENVIRONMENT from the environment settings.
    void WriteEnvironment();
    // Sets the environment settings from the keys ENVIRONMENT has.
    void ReadEnvironment();

    bool LoadFile();
    // Writes to "<file>.tmp" and moves it over the file; false when that
    // failed, or while an unreadable file could not be kept aside.
    bool SaveFile();
    void CreateDefaultFile();

    CString GetFilePath() const { return filePath_; }

private:
    template <class Edit>
    static bool Changed(Edit& edit, Json::Value& value) {
        if constexpr (std::is_void_v<std::invoke_result_t<Edit&, Json::Value&>>) {
            edit(value);
            return true;
        } else {
            return static_cast<bool>(edit(value));
        }
    }
    void EditUnderLock(const std::function<bool(Json::Value& document)>& edit);
    // Under the document lock: the bound camera's member, made when asked; null while none is bound.
    Json::Value* BoundCameraMember(Json::Value& document, CameraMember member);
    int ThreadProc(void* param);
    // Under loadMutex_.
    void WakeWaiters();
    // GENERAL, the isotherms, the ROIs, the whole-image correction and the
    // alarms of the bound camera, in that order, into its records.
    void ReadCameraSections();
    // The bound camera's object, or null.
    Json::Value* CameraObject();

    CString filePath_;
    CString cameraKey_;
    CameraSettingsTarget* camera_ = nullptr;
    EnvironmentMan& environment_;
    CThreadEx<DataLoader> thread_;
    halvex::HandleOwner stopEvent_;
    halvex::HandleOwner loadEvent_;
    halvex::HandleOwner saveEvent_;
    std::mutex loadMutex_;
    // One event per caller of LoadAndWait, set under loadMutex_ whenever a load is answered or the loader ends.
    std::vector<HANDLE> waiters_;
    uint64_t loadsRequested_ = 0;
    // The latest request a finished load has answered.
    uint64_t loadsAnswered_ = 0;
    bool loaderEnded_ = false;
    Json::Value document_;
    mutable CSection documentLock_;
    CSection fileLock_;
    // Set while the file on disk is unreadable and no copy of it could be
    // kept: saves would destroy the only copy.
    std::atomic<bool> protectFile_{false};
};
