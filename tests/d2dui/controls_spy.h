/*
 * Turns each control notification into a line of text appended to calls, such as "radio 5 2" for
 * id 5 and index 2.
 */
#pragma once
// The toolkit spy, also recording the notifications of options, sliders, combos and pickers.
#include "window_fixture.h"

struct ControlSpy : EventSpy {
    void onRadioBtnSel(int id, int index) override {
        calls.push_back("radio " + std::to_string(id) + " " + std::to_string(index));
    }
    void onComboSel(int id, int index) override {
        calls.push_back("combo " + std::to_string(id) + " " + std::to_string(index));
    }
    void onSliderPos(int id, int position) override {
        calls.push_back("slider " + std::to_string(id) + " " + std::to_string(position));
    }
    // The pointer is ignored, so the entry shows that a date came, not which.
    void onDateSel(const void*) override { calls.push_back("date"); }
    void onTimeSel(const void*) override { calls.push_back("time"); }
};
