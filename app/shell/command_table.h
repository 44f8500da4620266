#pragma once
// A window's commands as data: each id names the handler its button, check button or menu item runs, so that
// a new command is one row and an id nobody handles is found by looking it up, not by reading a switch.
#include <functional>
#include <initializer_list>
#include <vector>

class CommandTable {
public:
    // id: the command's own id, for handlers shared by a range of ids; state: a check button's new state, 0
    // for a plain button or a menu item.
    using Handler = std::function<void(int id, int state)>;

    void Add(std::initializer_list<int> ids, Handler handler) {
        for (int id : ids) rows_.push_back(Row{id, handler});
    }
    // False when no row has that id.
    bool Run(int id, int state = 0) const {
        for (const Row& row : rows_)
            if (row.id == id) {
                row.handler(id, state);
                return true;
            }
        return false;
    }

private:
    struct Row {
        int id;
        Handler handler;
    };
    std::vector<Row> rows_;
};
