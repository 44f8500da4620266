#pragma once
// Application-wide settings (the ENVIRONMENT section of the settings file) and
// the base data folder "<Documents>\Korveth Halvex".
#include "app/foundation/lock.h"
#include "mfc/cstring.h"

#include <atomic>
#include <functional>

class EnvironmentMan {
public:
    // Reads the user's Documents folder; false when it is unknown.
    using DocumentsReader = std::function<bool(CString& folder)>;

    static EnvironmentMan& GetInstance();
    // A host that must not touch the user's folders (a test) names the base
    // path before the first GetInstance; the registry is then not read.
    static void SetBasePathOverride(const CString& basePath);

    // Defaults, with the given base path.
    explicit EnvironmentMan(const CString& basePath);
    virtual ~EnvironmentMan() = default;
    EnvironmentMan(const EnvironmentMan&) = delete;
    EnvironmentMan& operator=(const EnvironmentMan&) = delete;

    // <documents or exe folder>\Korveth Halvex, created when missing.
    static CString ComputeBasePath(const DocumentsReader& readDocuments, const CString& moduleFolder);
    // "Personal" under HKCU\...\Explorer\Shell Folders.
    static bool ReadDocumentsFromRegistry(CString& folder);

    CString GetTempUnit() const;
    CString GetLanguageCode() const;
    CString GetDatePattern() const;
    // OUTPUT_PATH, or the base path when it is empty.
    CString GetOutputPath() const;
    CString GetOutputPathSetting() const;
    void SetOutputPath(const CString& path);
    CString GetBasePath() const;

    // Values outside the listed codes are kept; users of a field guard it.
    std::atomic<int> LOG_LIMIT_DAY{7};
    std::atomic<int> TEMP_FORMAT{0};
    std::atomic<int> OUTPUT_INTERVAL{1000};
    std::atomic<int> REFRESH_INTERVAL{200};
    std::atomic<int> TIMESTAMP_FORMAT{0};
    std::atomic<int> RAW_REC_FILE_SIZE{0};
    std::atomic<int> LANGUAGE{0};
    std::atomic<int> IMG_INC_TIMESTAMP{1};
    std::atomic<int> IMG_TIMESTAMP_LOC{1};
    std::atomic<int> IMG_SIZE{0};
    std::atomic<int> IMG_INC_COLORBAR{0};
    std::atomic<int> IMG_INC_INDICATOR{0};
    std::atomic<int> IMG_INC_ROI{0};
    std::atomic<int> ALM_THRESHOLD{1000};
    std::atomic<int> ALM_DELAY{1000};
    std::atomic<int> ALM_INTERVAL{1000};

private:
    // The texts are replaced whole by the loader or the dialog while output
    // workers copy them.
    mutable CSection textLock_;
    CString outputPath_;
    CString basePath_;
};
