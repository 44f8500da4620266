// Small helpers shared by the engine tests: configurations, an owning engine object, log reading.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/owned.h"
#include "pixcore/pixcore.h"

namespace pxtest {

using Config = __thermal_camera_isp_initial_configuration__;
using Roi = __thermal_camera_isp_sdk_roi_config_param__;
using Correction = __thermal_camera_isp_sdk_thermal_correction_information__;
using Agc = __thermal_camera_isp_sdk_agc_config_param__;
using Palette = __thermal_camera_isp_sdk_palette_config_param__;
using IsoV2 = __thermal_camera_isp_sdk_isotherm_config_param_v2__;
using IsoV1 = __thermal_camera_isp_sdk_isotherm_config_param__;
using Stats = __thermal_camera_isp_sdk_roi_statistics__;
using HistCfg = __thermal_camera_isp_sdk_histogram_config__;
using ProfCfg = __thermal_camera_isp_sdk_profile_plot_config__;

// Range 0: 0..100 over raw 1000..2000; range 1: -30..130 and range 2: -10..660 over raw 2000..14000;
// range 3: -100..1000 over raw 0..65535.
inline Config MakeConfig(int width, int height, uint16_t mask = 0xF) {
    Config c;
    // Zeroing first gives every field not set below, and any padding, a known value instead of
    // stack contents.
    std::memset(&c, 0, sizeof c);
    c.width = width;
    c.height = height;
    c.ranges[0] = {0.0f, 100.0f, 1000, 2000};
    c.ranges[1] = {-30.0f, 130.0f, 2000, 14000};
    c.ranges[2] = {-10.0f, 660.0f, 2000, 14000};
    c.ranges[3] = {-100.0f, 1000.0f, 0, 65535};
    c.rangeMask = mask;
    return c;
}

// Owns one engine handle for the length of a test. A failed creation does not throw: the result
// stays in code for the test to check, and the destructor skips a zero handle. Copying is deleted
// because two owners would delete the same handle twice.
class Engine {
public:
    explicit Engine(const Config& config) : width(config.width), height(config.height) {
        // Creation runs in the body, after the default member initialisers. In the initialiser
        // list, code = NONE, declared after handle, would run later and overwrite the result the
        // call stored.
        handle = PXCORE_CreateObject(&config, nullptr, &code);
    }
    Engine(int w, int h) : Engine(MakeConfig(w, h)) {}
    ~Engine() {
        if (handle) PXCORE_DeleteObject(handle);
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The cast comes before the multiplication, so the product is formed in size_t rather than
    // int.
    size_t Pixels() const { return static_cast<size_t>(width) * height; }

    PXCORE_HANDLE handle = 0;
    __thermal_camera_isp_sdk_error_code__ code = NONE;
    int width;
    int height;
};

inline Roi MakeRoi(uint32_t type, int x, int y, int w = 1, int h = 1) {
    Roi r;
    std::memset(&r, 0, sizeof r);
    r.enabled = 1;
    r.type = type;
    r.x = x;
    r.y = y;
    r.width = w;
    r.height = h;
    return r;
}

inline Roi MakePointRoi(uint32_t type, std::initializer_list<std::pair<int, int>> points) {
    Roi r = MakeRoi(type, 0, 0);
    for (const auto& p : points) {
        // pointCount starts at 0 from the memset in MakeRoi and serves as the next free index, so
        // two pairs fill points[0] and points[1] and leave it at 2. The list must fit the points
        // array.
        r.points[r.pointCount].x = p.first;
        r.points[r.pointCount].y = p.second;
        ++r.pointCount;
    }
    return r;
}

// Filled by position, so the arguments must stay in the struct's field order.
inline Correction MakeCorrection(float e, float ta, float tau, float offset) { return Correction{e, ta, tau, offset}; }

// The engine's "pixcore_sdk" log of today, decoded from UTF-16 (the log stays open in the engine).
inline std::wstring ReadEngineLog() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t path[MAX_PATH];
    swprintf(path, MAX_PATH, L"LOG\\pixcore_sdk_%04d%02d%02d.log", now.wYear, now.wMonth, now.wDay);
    // Sharing must include write access: the engine still holds the log open for writing, and
    // Windows would otherwise refuse this open.
    const halvex::HandleOwner f(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // A log that cannot be opened reads as empty text, so callers see no lines rather than an
    // error.
    if (!f) return L"";
    std::vector<char> bytes;
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(f.get(), buf, sizeof buf, &got, nullptr) && got > 0) bytes.insert(bytes.end(), buf, buf + got);
    // wchar_t is two bytes on Windows; the division drops an odd last byte, such as half a
    // character.
    std::wstring text(bytes.size() / 2, L'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
    return text;
}

// The texts of the log's lines after the time stamp ("[yyyy/mm/dd hh:mm:ss.mmm] ").
inline std::vector<std::wstring> EngineLogTexts() {
    std::vector<std::wstring> lines;
    const std::wstring text = ReadEngineLog();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(start, end - start);
        // The first "] " ends the stamp, so brackets later in the message survive. A line without
        // one is kept whole.
        const size_t close = line.find(L"] ");
        if (close != std::wstring::npos) line = line.substr(close + 2);
        lines.push_back(line);
        // Steps over the two characters of the line break. After an unterminated last line this
        // passes the end of the text, which also stops the loop.
        start = end + 2;
    }
    return lines;
}

}  // namespace pxtest
