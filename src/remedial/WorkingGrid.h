#pragma once

#include "toolkit/GridColumn.h"

#include <QList>
#include <QString>

class QWidget;

namespace tovarin::ui {
class Adodc;
class DataGrid;
} // namespace tovarin::ui

// What the two remedial windows do alike around their grids.
namespace tovarin::remedial {

// Both grids show this many numbered rows.
inline constexpr int workingRows = 15;

// The working table's data source "Adodc1" and its grid "DataGrid1" with
// `columns`, bound, tall enough for every row, the third column taking the
// width left.
void makeWorkingGrid(QWidget* parent, const QList<ui::GridColumn>& columns, ui::Adodc*& source,
                     ui::DataGrid*& grid);

// Binds `source` to `table` over the grids' own connection and reads it.
void openWorkingTable(ui::Adodc& source, const QString& table);

} // namespace tovarin::remedial
