#pragma once
// Spies for the tests that drive toolkit windows with messages.
#include "app/d2dui/d2dui_control.h"

#include <string>
#include <vector>

// Records every notification as text ("btn 7", "list 1", ...).
struct EventSpy : ID2DUIEventHandler {
    std::vector<std::string> calls;
    void onBtnClk(int id) override { calls.push_back("btn " + std::to_string(id)); }
    void onCheckBtnClk(int id, int state) override {
        calls.push_back("check " + std::to_string(id) + " " + std::to_string(state));
    }
    void onListItemClk(int row) override { calls.push_back("list " + std::to_string(row)); }
    void onListItemDbClick(int row) override { calls.push_back("dbl " + std::to_string(row)); }
    int Count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }
};
