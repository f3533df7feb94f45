#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "editor/page_kit.h"

namespace mrv::test {

// A row chosen by its label instead of by counting keys: the cursor knows
// the rows of a page or menu and the row the keys sent so far reach (row 1
// when the page opens), and says how many steps lead to another row.
class RowCursor {
public:
    explicit RowCursor(std::vector<PageRow> rows) : rows_(std::move(rows)) {}
    explicit RowCursor(const std::vector<std::string>& labels) {
        for (const std::string& label : labels) rows_.push_back(PageRow{label, {}, {}, {}});
    }

    // The steps to the row labelled label (without its blanks around it):
    // positive for Down, negative for Up; the cursor is then on that row.
    // A label no row has fails the test and takes no step.
    int steps_to(std::string_view label) {
        const int row = RowNumber(rows_, label);
        if (row == 0) {
            ADD_FAILURE() << "no row labelled \"" << label << "\"";
            return 0;
        }
        const int steps = row - at_;
        at_ = row;
        return steps;
    }

private:
    std::vector<PageRow> rows_;
    int at_ = 1;
};

}  // namespace mrv::test
