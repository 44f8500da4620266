/*
 * Reads the command line once, in the constructor, and keeps pointers into the parsed block, so
 * the marker and the option values are valid only while the GalleryStart object lives. A window
 * starts both timers with StartGalleryTimers and passes its ticks to OnGalleryTimer with the same
 * two ids. There a tick writes the marker file or ends the dialog, and one with a foreign id is
 * handed back to the window.
 */
#include "gallery_start.h"

#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>

GalleryStart::GalleryStart(std::initializer_list<const wchar_t*> options) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int argc = 0;
    argv_ = CommandLineToArgvW(GetCommandLineW(), &argc);
    // The last argument is not tried as an option, because no value follows it: a closing
    // --seconds leaves seconds at 0.
    for (int i = 1; argv_ && i + 1 < argc; ++i) {
        if (wcscmp(argv_[i], L"--marker") == 0) {
            marker = argv_[++i];
        } else if (wcscmp(argv_[i], L"--seconds") == 0) {
            seconds = _wtoi(argv_[++i]);
        } else {
            for (const wchar_t* name : options)
                if (wcscmp(argv_[i], name) == 0) {
                    options_.emplace_back(name, argv_[++i]);
                    break;
                }
        }
    }
}

GalleryStart::~GalleryStart() {
    LocalFree(argv_);
    CoUninitialize();
}

const wchar_t* GalleryStart::Option(const wchar_t* name) const {
    const wchar_t* value = nullptr;
    // The last one given counts.
    for (const auto& [option, given] : options_)
        if (wcscmp(option, name) == 0) value = given;
    return value;
}

void StyleGalleryWindow(D2DUIDialog& w) {
    w.gradientVisible = 1;
    w.gradientStartColor = CLR(24, 22, 37);
    w.gradientEndColor = CLR(20, 20, 20);
    w.gradientDirection = 2;
    w.frameVisible = 1;
    w.frameColor = CLR(64, 62, 77);
}

void WriteGalleryMarker(const wchar_t* marker) {
    if (!marker || !*marker) return;
    if (FILE* f = _wfopen(marker, L"w")) {
        fputs("painted\n", f);
        fclose(f);
    }
}

void StartGalleryTimers(D2DUIDialog& w, UINT_PTR markerTimer, UINT markerDelay, UINT_PTR endTimer, int seconds) {
    w.SetTimer(markerTimer, markerDelay);
    if (seconds > 0) w.SetTimer(endTimer, static_cast<UINT>(seconds) * 1000);
}

bool OnGalleryTimer(D2DUIDialog& w, UINT_PTR id, UINT_PTR markerTimer, UINT_PTR endTimer, const wchar_t* marker) {
    if (id == markerTimer) {
        // Window timers repeat, so this one is stopped before its single write.
        w.KillTimer(markerTimer);
        WriteGalleryMarker(marker);
        return true;
    }
    if (id == endTimer) {
        w.EndDialog(IDOK);
        return true;
    }
    return false;
}
