#pragma once

#include "support/TestFolder.h"

#include <QString>
#include <QVariant>

namespace tovarin::ui {
class DataGrid;
}

// Rows the remedial windows read, put straight into the tables, and what the
// office would read back.
namespace remedialtest {

void addStudent(const tovarin::test::TestFolder& folder, const QString& nim, const QString& name,
                const QString& kelas = QStringLiteral("MI1A"),
                const QString& jurusan = QStringLiteral("MANAJEMEN INFORMATIKA"));
void addCourse(const tovarin::test::TestFolder& folder, const QString& code, const QString& name,
               int sks = 3);
// A stored grade; Grade and Ket as grade entry would have written them.
void addGrade(const tovarin::test::TestFolder& folder, const QString& nim, const QString& code,
              double total);

// The first column of the first row of a query, on a connection of its own;
// an invalid QVariant when there is no row.
QVariant scalar(const tovarin::test::TestFolder& folder, const QString& query,
                const QVariantList& params = {});

// Types `text` into a cell of the grid and presses Enter, as the operator does.
void typeCell(tovarin::ui::DataGrid* grid, int row, int column, const QString& text);
QString cell(tovarin::ui::DataGrid* grid, int row, int column);

} // namespace remedialtest
