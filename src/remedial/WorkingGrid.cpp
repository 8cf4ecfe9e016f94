#include "WorkingGrid.h"

#include "Layout.h"
#include "WorkingTable.h"
#include "toolkit/Adodc.h"
#include "toolkit/DataGrid.h"
#include "toolkit/Named.h"

namespace tovarin::remedial {

void makeWorkingGrid(QWidget* parent, const QList<ui::GridColumn>& columns, ui::Adodc*& source,
                     ui::DataGrid*& grid) {
    source = ui::named(new ui::Adodc(parent), "Adodc1");
    grid = ui::named(new ui::DataGrid(parent), "DataGrid1");
    grid->setColumns(columns);
    grid->setDataSource(source);
    fitGrid(grid, workingRows, 2);
}

void openWorkingTable(ui::Adodc& source, const QString& table) {
    source.setConnectionString(gridConnectionString());
    source.setRecordSource(table);
    source.Refresh();
}

} // namespace tovarin::remedial
