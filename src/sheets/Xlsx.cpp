/*
 * Writes sheets to an .xlsx workbook through libxlsxwriter. writeXlsx reserves a scratch file, has
 * a Workbook write to it, and copies the result to the final name only after the workbook has
 * closed without error. For each sheet in between, sheetName makes the name acceptable, fillSheet
 * writes the cells and column widths, and setUpPrinting the page settings. Formats and worksheets
 * belong to the workbook and must not be used once it is closed.
 */
#include "Sheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>

namespace tovarin::sheets {

namespace {

// Worksheet names: at most 31 characters, none of []:*?/\, each unique.
QString sheetName(const QString& wanted, QSet<QString>& taken) {
    QString base = wanted.isEmpty() ? QStringLiteral("Lembar") : wanted;
    for (QChar bad : QStringLiteral("[]:*?/\\"))
        base.replace(bad, QLatin1Char(' '));
    base = base.trimmed().left(31);
    if (base.isEmpty())
        base = QStringLiteral("Lembar");
    // Names are compared in lower case, since spreadsheet programs ignore case here. A second
    // Nilai becomes Nilai (2); a base of 31 characters is cut to 27 so that the four of the suffix
    // still fit.
    QString name = base;
    for (int n = 2; taken.contains(name.toLower()); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        name = base.left(31 - suffix.size()) + suffix;
    }
    taken.insert(name.toLower());
    return name;
}

// Holds the library's handle and sees that it is closed once. workbook_close both writes the file
// and frees the handle, even when it fails, so close() clears the pointer whatever the result.
class Workbook {
public:
    explicit Workbook(const QByteArray& file) : m_book(workbook_new(file.constData())) {}
    ~Workbook() {
        if (m_book)
            workbook_close(m_book); // only after a failure: close() clears it
    }
    lxw_workbook* get() const { return m_book; }
    lxw_error close() {
        lxw_error e = workbook_close(m_book);
        m_book = nullptr;
        return e;
    }

    // One format per (decimals, bold).
    lxw_format* format(int decimals, bool bold) {
        // Adding 1 gives decimals of -1 a key as well: -1 plain is 0, -1 bold is 1, 2 bold is 7.
        const int key = (decimals + 1) * 2 + (bold ? 1 : 0);
        if (lxw_format* f = m_formats.value(key))
            return f;
        lxw_format* f = workbook_add_format(m_book);
        if (bold)
            format_set_bold(f);
        if (decimals >= 0) {
            const QByteArray pattern =
                decimals == 0 ? QByteArray("0") : "0." + QByteArray(decimals, '0');
            format_set_num_format(f, pattern.constData());
        }
        m_formats.insert(key, f);
        return f;
    }

private:
    lxw_workbook* m_book;
    QHash<int, lxw_format*> m_formats;
};

void fillSheet(Workbook& book, lxw_worksheet* ws, const Sheet& sheet) {
    // 8 is the least width. A text of 30 characters asks for 30 * 1.1 + 2 = 35, and 60 is the most
    // a text can ask for. columnCount is the longest row, so widths[c] exists for each cell.
    std::vector<double> widths(size_t(sheet.columnCount()), 8.0);
    for (size_t r = 0; r < sheet.rows.size(); ++r) {
        const Row& row = sheet.rows[r];
        for (size_t c = 0; c < row.size(); ++c) {
            const Cell& cell = row[c];
            const auto rr = lxw_row_t(r);
            const auto cc = lxw_col_t(c);
            switch (cell.kind) {
            case Cell::Kind::Empty:
                break;
            case Cell::Kind::Text: {
                const QByteArray text = cell.text.toUtf8();
                worksheet_write_string(ws, rr, cc, text.constData(),
                                       cell.bold ? book.format(-1, true) : nullptr);
                // A heading in the first column runs across; it does not widen it.
                if (row.size() > 1 || cell.text.size() < 20)
                    widths[c] = std::max(widths[c], std::min(60.0, cell.text.size() * 1.1 + 2));
                break;
            }
            case Cell::Kind::Number:
                worksheet_write_number(ws, rr, cc, cell.number,
                                       cell.decimals >= 0 || cell.bold
                                           ? book.format(cell.decimals, cell.bold)
                                           : nullptr);
                widths[c] = std::max(widths[c], 10.0);
                break;
            }
        }
    }
    for (size_t c = 0; c < widths.size(); ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
}

// The paper codes of the workbook format: 9 A4, 14 Folio (8.5 x 13 in, the
// F4 of Indonesian offices).
void setUpPrinting(lxw_worksheet* ws, const PrintSetup& print) {
    if (print.paper == PrintSetup::Paper::A4)
        worksheet_set_paper(ws, 9);
    else if (print.paper == PrintSetup::Paper::F4)
        worksheet_set_paper(ws, 14);
    if (print.landscape)
        worksheet_set_landscape(ws);
    if (print.fitToWidth)
        worksheet_fit_to_pages(ws, 1, 0);
    if (print.headerRow >= 0)
        worksheet_repeat_rows(ws, lxw_row_t(print.headerRow), lxw_row_t(print.headerRow));
}

} // namespace

void writeXlsx(const std::vector<Sheet>& sheets, const QString& path) {
    const QFileInfo target(path);
    // Opening the file claims a free name beside the target; it is closed again because the
    // library opens the path itself. The object removes the scratch file when the function ends,
    // by return or by throw.
    QTemporaryFile temp(
        target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!temp.open())
        throw SheetError(path,
                         QStringLiteral("berkas tidak dapat ditulis (%1)").arg(temp.errorString()));
    const QString tempPath = temp.fileName();
    temp.close();
    {
        Workbook book(QFile::encodeName(tempPath));
        if (!book.get())
            throw SheetError(path, QStringLiteral("berkas tidak dapat ditulis"));
        QSet<QString> taken;
        std::vector<Sheet> all = sheets;
        // A workbook must hold at least one worksheet, so an empty list gives one blank sheet
        // named Lembar.
        if (all.empty())
            all.push_back(Sheet{});
        for (const Sheet& sheet : all) {
            const QByteArray name = sheetName(sheet.name, taken).toUtf8();
            lxw_worksheet* ws = workbook_add_worksheet(book.get(), name.constData());
            if (!ws)
                throw SheetError(path, QStringLiteral("lembar kerja tidak dapat dibuat"));
            fillSheet(book, ws, sheet);
            setUpPrinting(ws, sheet.print);
        }
        // The file is put together only at this call, so a full disk shows here and not in the
        // calls above.
        const lxw_error e = book.close();
        if (e != LXW_NO_ERROR)
            throw SheetError(path, QStringLiteral("berkas tidak dapat ditulis (%1)")
                                       .arg(QString::fromUtf8(lxw_strerror(e))));
    }
    // The workbook takes its name through QSaveFile, which gives it the
    // permissions of any new file (the scratch file is the owner's only).
    QFile written(tempPath);
    QSaveFile file(target.absoluteFilePath());
    // A short copy counts as a failure. Without commit, QSaveFile leaves whatever stood at the
    // target as it was.
    if (!written.open(QIODevice::ReadOnly) || !file.open(QIODevice::WriteOnly) ||
        file.write(written.readAll()) != written.size() || !file.commit())
        throw SheetError(path,
                         QStringLiteral("berkas tidak dapat ditulis (%1)").arg(file.errorString()));
}

} // namespace tovarin::sheets
