#pragma once
// What every gallery program shares: a COM apartment on its UI thread and its
// command line (--marker FILE, --seconds N and any option the program names),
// the look of a gallery window, and the two timers that write the marker file
// once the window has painted and end the program after N seconds.
#include "app/d2dui/d2dui_dialog.h"

#include <initializer_list>
#include <utility>
#include <vector>

class GalleryStart {
public:
    // options: the program's further options, each followed by a value.
    explicit GalleryStart(std::initializer_list<const wchar_t*> options = {});
    ~GalleryStart();
    GalleryStart(const GalleryStart&) = delete;
    GalleryStart& operator=(const GalleryStart&) = delete;

    // The value given to one of the program's options; null when the command line has none.
    const wchar_t* Option(const wchar_t* name) const;

    const wchar_t* marker = L"";
    int seconds = 0;

private:
    wchar_t** argv_ = nullptr;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> options_;
};

// The gallery window's gradient and frame.
void StyleGalleryWindow(D2DUIDialog& window);
// Writes the marker file (nothing for an empty name).
void WriteGalleryMarker(const wchar_t* marker);
// The marker timer after markerDelay ms and, when seconds > 0, the end timer.
void StartGalleryTimers(D2DUIDialog& window, UINT_PTR markerTimer, UINT markerDelay, UINT_PTR endTimer, int seconds);
// The marker timer writes the marker once; the end timer closes the window. False for any other timer.
bool OnGalleryTimer(D2DUIDialog& window, UINT_PTR id, UINT_PTR markerTimer, UINT_PTR endTimer, const wchar_t* marker);
