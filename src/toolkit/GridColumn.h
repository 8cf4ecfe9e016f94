#pragma once

#include <QString>

namespace tovarin::ui {

// A fixed column of a data grid: its caption, the field of the record source
// it shows, and whether the operator may type into it.
struct GridColumn {
    QString caption;
    QString field;
    bool locked = false;
    int width = 0; // pixels; 0 leaves the grid's default
};

} // namespace tovarin::ui
