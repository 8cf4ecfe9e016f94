#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QLineEdit;
class QTableWidget;
class QWidget;

namespace tovarin::sheets {
struct CsvRecord;
}

// What the office's tool windows share: a read-only table of results, and
// the box naming a file with its "Pilih..." button and the file's reading.
namespace officetools {

// A table the operator reads and moves through by the arrow keys, one row
// selected at a time; nothing in it can be edited.
QTableWidget* newResultTable(QWidget* parent, const char* name, const QStringList& headers);
// Empties the table.
void clearRows(QTableWidget* table);
// Adds a row of texts.
void addRow(QTableWidget* table, const QStringList& texts);
// Makes every column as wide as its texts, once the rows are in.
void fitColumns(QTableWidget* table);
// The texts of a row, or of every row joined by "|" between the cells.
QStringList rowTexts(const QTableWidget* table, int row);

// Reads the lines of the import file `box` names into `records`. False after
// saying why it cannot be read, or `empty` when it holds no line.
bool readImportLines(QWidget* screen, QLineEdit* box,
                     bool (*isHeader)(const tovarin::sheets::CsvRecord&), const QString& empty,
                     std::vector<tovarin::sheets::CsvRecord>& records);

// Asks for a file to open (`filter` as QFileDialog takes it) starting from
// what `box` holds, and puts the one chosen into it.
void chooseFile(QWidget* parent, QLineEdit* box, const QString& title, const QString& filter);

} // namespace officetools
