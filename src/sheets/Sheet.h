#pragma once

#include <QString>

#include <stdexcept>
#include <vector>

namespace tovarin::sheets {

// One cell of a spreadsheet: empty, a text, or a number shown with a fixed
// number of decimals (-1: as many as it has).
struct Cell {
    enum class Kind { Empty, Text, Number };
    Kind kind = Kind::Empty;
    QString text;
    double number = 0;
    int decimals = -1;
    bool bold = false;

    static Cell empty() { return {}; }
    static Cell ofText(const QString& text, bool bold = false) {
        Cell c;
        c.kind = Kind::Text;
        c.text = text;
        c.bold = bold;
        return c;
    }
    static Cell ofNumber(double number, int decimals = -1) {
        Cell c;
        c.kind = Kind::Number;
        c.number = number;
        c.decimals = decimals;
        return c;
    }
};

using Row = std::vector<Cell>;

// How a worksheet prints from a spreadsheet program.
struct PrintSetup {
    enum class Paper { Default, A4, F4 }; // F4: 215 x 330 mm, written as Folio
    Paper paper = Paper::Default;
    bool landscape = false;
    bool fitToWidth = false; // one page wide, as many pages down as it takes
    int headerRow = -1;      // a row (from 0) printed again atop every page; -1: none
};

// A worksheet: its name, its rows from the top, and how it prints.
struct Sheet {
    QString name;
    std::vector<Row> rows;
    PrintSetup print;
    int columnCount() const;
};

// A file that could not be written, or read: the file and why, in Indonesian.
class SheetError : public std::runtime_error {
public:
    SheetError(const QString& file, const QString& why);
    const QString& file() const { return m_file; }
    const QString& why() const { return m_why; }
    QString message() const { return m_file + QStringLiteral(": ") + m_why; }

private:
    QString m_file;
    QString m_why;
};

// Writes the sheets into an .xlsx workbook, one worksheet each. The file is
// written beside its final name and renamed into place, so a failed write
// leaves no half-written workbook. Throws SheetError.
void writeXlsx(const std::vector<Sheet>& sheets, const QString& path);

} // namespace tovarin::sheets
