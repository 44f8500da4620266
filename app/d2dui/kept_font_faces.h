#pragma once
// The font faces the program's text formats resolve to, held for the life of the process.
//
// Wine's DirectWrite keeps one shared face per font in a cache and takes it out of the cache only after its last
// reference has gone. In between, a layout made on another thread can pick the dying face out of the cache: it
// is used after it was freed, and its FreeType face is freed twice. That is how the program died at start-up
// (glibc: "free(): double free detected in tcache 2", or a page fault in DirectWrite), when the chart threads and
// the main window lay out their first texts at once. A face that is never let go cannot die that way, so every
// face a format of the program resolves to is held from the format's creation on. The few faces stay loaded
// anyway while their texts are on screen.
#include <dwrite.h>

// Holds the face the format's family, weight, style and stretch match in its collection (the system's when it
// names none), and the faces the system's fallback draws the format's Latin and Korean texts from where the
// family lacks them (a family the collection lacks altogether is drawn from those alone); a face already held is
// not held twice. Thread-safe.
void KeepFontFaceOf(IDWriteFactory* factory, IDWriteTextFormat* format);

// How many faces are held, and whether that one is; for tests.
size_t KeptFontFaceCount();
bool FontFaceKept(IDWriteFontFace* face);
