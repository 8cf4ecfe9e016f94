/*
 * Reads the text of a report file into a Report, one statement per line or block. Reader cuts each
 * line into tokens, picks a method by the first word, and that method takes the remaining tokens
 * from left to right through a shared cursor. Fields to be selected are gathered in one list and
 * referred to by index. After the last line finish() resolves what refers to what and checks the
 * whole. A fault throws ReportFileError for the line in m_line, so that member must be set before
 * a check can fail. The functions at the end look up bands and page measures and start the
 * reading.
 */
#include "ReportFile.h"

#include "ReportError.h"
#include "ReportReader.h"

#include <QFileInfo>
#include <QSizeF>

namespace tovarin::printing {

namespace reportfile {

Reader::Reader(const QString& text, const QString& file) : m_file(file) {
    // Empty lines are kept, so that index i is line i + 1 of the file.
    m_lines = text.split(QLatin1Char('\n'));
    m_report.file = file;
}

Report Reader::read() {
    while (nextLine()) {
        statement();
    }
    // Groups named by bands and cards are resolved in here, once every group statement has been
    // read.
    finish();
    // The report is moved out, so a Reader serves for one reading.
    return std::move(m_report);
}

// Moves to the next line that holds a statement; false at the end of the file.
bool Reader::nextLine() {
    while (m_at < m_lines.size()) {
        const int lineNo = int(m_at) + 1;
        // The line number is passed along because m_line still names the previous statement; it
        // changes only when this line turns out to hold tokens.
        auto tokens = tokenize(m_lines[m_at++], m_file, lineNo);
        if (tokens.empty())
            continue;
        m_line = lineNo;
        m_tokens = std::move(tokens);
        m_pos = 0;
        return true;
    }
    return false;
}

// Always throws, so the code after a call may count on the condition that was refused.
void Reader::fail(const QString& what) const {
    throw ReportFileError(m_file, m_line, what);
}

// Takes the next token whatever its form. The end of the line is checked first, so a missing word
// becomes an error naming what was expected and no read goes past the tokens.
Token Reader::take(const QString& expected) {
    if (atEnd())
        fail(QStringLiteral("%1 diharapkan di akhir baris").arg(expected));
    return m_tokens[m_pos++];
}

// Moves on only when the word matches, so optional words can be tried one after another.
bool Reader::takeWord(const char* word) {
    if (!atEnd() && isWord(peek(), word)) {
        ++m_pos;
        return true;
    }
    return false;
}

void Reader::expectEnd() const {
    if (!atEnd())
        fail(QStringLiteral("kata berlebih: %1").arg(peek().text));
}

QString Reader::word(const QString& expected) {
    const Token t = take(expected);
    // Quotes tell text from words: a quoted token is refused here, and an unquoted one in
    // quoted().
    if (t.quoted)
        fail(QStringLiteral("%1 diharapkan, bukan teks \"%2\"").arg(expected, t.text));
    return t.text;
}

QString Reader::quoted(const QString& expected) {
    const Token t = take(expected);
    if (!t.quoted)
        fail(QStringLiteral("%1 dalam tanda petik \"...\" diharapkan, bukan: %2")
                 .arg(expected, t.text));
    return t.text;
}

// A number from 0 to `max`; a caller that needs a higher minimum checks it afterwards, as the font
// size does.
double Reader::number(const QString& expected, double max) {
    const Token t = take(expected);
    bool ok = false;
    const double v = t.quoted ? 0 : t.text.toDouble(&ok);
    if (!ok || !(v >= 0) || v > max)
        fail(QStringLiteral("%1: angka 0 sampai %2 diharapkan, bukan: %3")
                 .arg(expected)
                 .arg(max)
                 .arg(t.text));
    return v;
}

int Reader::integer(const QString& expected, int min, int max) {
    const Token t = take(expected);
    bool ok = false;
    // toInt() refuses fractions such as 2.5 and values too large for int, so both end in the same
    // message as a value out of range.
    const int v = t.quoted ? 0 : t.text.toInt(&ok);
    if (!ok || v < min || v > max)
        fail(QStringLiteral("%1: bilangan bulat %2 sampai %3 diharapkan, bukan: %4")
                 .arg(expected)
                 .arg(min)
                 .arg(max)
                 .arg(t.text));
    return v;
}

FieldRef Reader::fieldRef(const QString& text) const {
    // The first dot divides the names. Without a dot both stay empty.
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    const QString table = dot < 0 ? QString() : text.left(dot).trimmed();
    const QString column = dot < 0 ? QString() : text.mid(dot + 1).trimmed();
    if (!isName(table) || !isName(column))
        fail(QStringLiteral("field harus ditulis Tabel.Field: %1").arg(text));
    // The field carries the line on which it was written.
    return {table, column, m_line};
}

// The index of the field among the report's fields, added when it is new.
int Reader::addField(const FieldRef& f) {
    // Names are compared without regard to case, and the first spelling stays: after Siswa.Nama,
    // siswa.nama gets the same index. Fields are only appended, so indexes already stored in sorts
    // and groups stay valid.
    auto& fields = m_report.fields;
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].table.compare(f.table, Qt::CaseInsensitive) == 0 &&
            fields[i].column.compare(f.column, Qt::CaseInsensitive) == 0)
            return int(i);
    fields.push_back(f);
    return int(fields.size() - 1);
}

int Reader::field(const QString& expected) {
    // A field used only to sort or group thereby joins the list too, and buildQuery() selects it.
    return addField(fieldRef(word(expected)));
}

// The next word as the name of a table.
QString Reader::tableName() {
    const QString table = word(QStringLiteral("nama tabel"));
    if (!isName(table))
        fail(QStringLiteral("nama tabel salah: %1").arg(table));
    return table;
}

void Reader::statement() {
    const Token first = take(QStringLiteral("perintah"));
    const QString cmd = first.text.toLower();
    if (first.quoted)
        fail(QStringLiteral("perintah diharapkan, bukan teks \"%1\"").arg(first.text));
    if (cmd == QLatin1String("title")) {
        m_report.title = quoted(QStringLiteral("judul"));
    } else if (cmd == QLatin1String("page")) {
        pageStatement();
    } else if (cmd == QLatin1String("margins")) {
        marginsStatement();
    } else if (cmd == QLatin1String("font")) {
        fontStatement();
    } else if (cmd == QLatin1String("data")) {
        dataStatement();
    } else if (cmd == QLatin1String("selection")) {
        if (!takeWord("none"))
            fail(QStringLiteral("tulis: selection none"));
        m_report.takesSelection = false;
    } else if (cmd == QLatin1String("distinct")) {
        m_report.distinct = true;
    } else if (cmd == QLatin1String("merge")) {
        mergeStatement();
    } else if (cmd == QLatin1String("join")) {
        joinStatement();
    } else if (cmd == QLatin1String("sort")) {
        sortStatement();
    } else if (cmd == QLatin1String("group")) {
        groupStatement();
    } else if (cmd == QLatin1String("cards")) {
        cardsStatement();
    } else if (cmd == QLatin1String("columns")) {
        columnsBlock();
        // A block runs over several lines up to its end, so the check for surplus words on a
        // single line does not apply.
        return;
    } else if (cmd == QLatin1String("band")) {
        bandBlock();
        return;
    } else if (cmd == QLatin1String("end")) {
        fail(QStringLiteral("end tanpa band atau columns"));
    } else {
        fail(QStringLiteral("perintah tidak dikenal: %1").arg(first.text));
    }
    // Surplus words are refused rather than ignored, so a misspelled option does not pass
    // unnoticed.
    expectEnd();
}

// page A4|A5|F4|FOLIO|LETTER|LEGAL|width height [landscape|portrait]
void Reader::pageStatement() {
    // Kept for checkPaper(), which names this line when the file has no margins statement.
    m_pageLine = m_line;
    const Token t = take(QStringLiteral("ukuran kertas"));
    const QString name = t.text.toUpper();
    if (name == QLatin1String("A4")) {
        m_report.pageSize = QPageSize(QPageSize::A4);
    } else if (name == QLatin1String("A5")) {
        m_report.pageSize = QPageSize(QPageSize::A5);
    } else if (name == QLatin1String("F4") || name == QLatin1String("FOLIO")) {
        // Given in millimetres because Qt's own Folio is 210 mm wide, not 215.
        m_report.pageSize =
            QPageSize(QSizeF(215, 330), QPageSize::Millimeter, QStringLiteral("F4"));
    } else if (name == QLatin1String("LETTER")) {
        m_report.pageSize = QPageSize(QPageSize::Letter);
    } else if (name == QLatin1String("LEGAL")) {
        m_report.pageSize = QPageSize(QPageSize::Legal);
    } else {
        // The token was taken to compare it with the paper names; stepping back lets number() read
        // it as the width. An unknown paper name therefore fails there as not being a number.
        --m_pos;
        const double w = number(QStringLiteral("lebar kertas"), 1000);
        const double h = number(QStringLiteral("tinggi kertas"), 1000);
        if (w < 30 || h < 30)
            fail(QStringLiteral("kertas paling kecil 30 x 30 mm"));
        m_report.pageSize = QPageSize(QSizeF(w, h), QPageSize::Millimeter);
    }
    if (takeWord("landscape"))
        m_report.orientation = QPageLayout::Landscape;
    else
        takeWord("portrait");
}

// margins all | margins top right bottom left
void Reader::marginsStatement() {
    m_marginsLine = m_line;
    const double a = number(QStringLiteral("margin"), 100);
    // Either one number for all sides or all four: `margins 10 15` sets top and right, then fails
    // for want of the bottom margin.
    if (atEnd()) {
        m_report.marginTop = m_report.marginRight = m_report.marginBottom = m_report.marginLeft = a;
    } else {
        m_report.marginTop = a;
        m_report.marginRight = number(QStringLiteral("margin kanan"), 100);
        m_report.marginBottom = number(QStringLiteral("margin bawah"), 100);
        m_report.marginLeft = number(QStringLiteral("margin kiri"), 100);
    }
}

// font "family" size
void Reader::fontStatement() {
    m_report.fontFamily = quoted(QStringLiteral("nama huruf"));
    m_report.fontSize = number(QStringLiteral("ukuran huruf"), 72);
    // number() lets anything from 0 to 72 pass, so the lower limit is set here.
    if (m_report.fontSize < 4)
        fail(QStringLiteral("ukuran huruf paling kecil 4"));
}

// data Table: the table the records come from.
void Reader::dataStatement() {
    if (!m_report.from.isEmpty())
        fail(QStringLiteral("data sudah ditentukan"));
    m_report.fromLine = m_line;
    m_report.from = tableName();
    // data Table memory Column...: the program hands the table in memory.
    if (takeWord("memory")) {
        // The loop runs at least once, so `memory` without a column name is an error.
        do {
            const QString column = word(QStringLiteral("nama kolom"));
            if (!isName(column))
                fail(QStringLiteral("nama kolom salah: %1").arg(column));
            m_report.memoryColumns << column;
        } while (!atEnd());
    }
}

// merge Table...: joined tables whose rows are listed in one record.
void Reader::mergeStatement() {
    m_mergeLine = m_line;
    // Whether each table is joined is checked only in finish(), so merge may stand before its
    // join.
    do {
        m_report.merged << tableName();
    } while (!atEnd());
}

// join Table [optional] [on A.x = B.y [and ...]]
void Reader::joinStatement() {
    Report::Join j;
    j.line = m_line;
    j.table = tableName();
    j.optional = takeWord("optional");
    if (takeWord("on")) {
        // Each pair is one condition, and buildQuery() requires them all. The fields go through
        // fieldRef() and not field(), so a join alone does not add them to the select.
        do {
            const FieldRef a = fieldRef(word(QStringLiteral("field")));
            if (word(QStringLiteral("=")) != QLatin1String("="))
                fail(QStringLiteral("= diharapkan"));
            const FieldRef b = fieldRef(word(QStringLiteral("field")));
            j.on.push_back({a, b});
        } while (takeWord("and"));
    } else if (j.optional) {
        // Without conditions the join becomes a cross join, where optional has no meaning.
        fail(QStringLiteral("join optional memerlukan on"));
    }
    m_report.joins.push_back(std::move(j));
}

// sort Table.Field [asc|desc] ...
void Reader::sortStatement() {
    // A direction belongs to the field before it: `sort T.a desc T.b` sorts by a descending, then
    // by b ascending within equal a.
    do {
        const int f = field(QStringLiteral("field"));
        bool descending = false;
        if (takeWord("desc"))
            descending = true;
        else
            takeWord("asc");
        m_report.sort.push_back({f, descending});
    } while (!atEnd());
}

// group Table.Field [newpage]
void Reader::groupStatement() {
    const int f = field(QStringLiteral("field"));
    const bool newPage = takeWord("newpage");
    // Comparing indexes is enough, as addField() gives one field the same index in any spelling.
    // The order of the groups is their nesting, the first being the outermost.
    for (const auto& g : m_report.groups)
        if (g.field == f)
            fail(QStringLiteral("grup ganda: %1").arg(m_report.fields[size_t(f)].written()));
    m_report.groups.push_back({f, newPage, m_line});
}

// cards across down width height [gap x y] [border] [per Table.Field]
void Reader::cardsStatement() {
    auto& c = m_report.cards;
    // At least 1, because across > 0 is how finish() and the fit checks recognise a card layout.
    c.across = integer(QStringLiteral("jumlah kartu mendatar"), 1, 20);
    c.down = integer(QStringLiteral("jumlah kartu menurun"), 1, 50);
    c.width = number(QStringLiteral("lebar kartu"));
    c.height = number(QStringLiteral("tinggi kartu"));
    if (c.width < 5 || c.height < 5)
        fail(QStringLiteral("kartu paling kecil 5 x 5 mm"));
    // The options may come in any order.
    while (!atEnd()) {
        if (takeWord("gap")) {
            c.gapX = number(QStringLiteral("jarak mendatar"));
            c.gapY = number(QStringLiteral("jarak menurun"));
        } else if (takeWord("border")) {
            c.border = true;
        } else if (takeWord("per")) {
            // Only remembered here; checkCards() turns it into a group index and accepts only the
            // last group.
            m_cardGroup = fieldRef(word(QStringLiteral("field grup")));
        } else {
            fail(QStringLiteral("kata tidak dikenal: %1").arg(peek().text));
        }
    }
    m_cardsLine = m_line;
}

} // namespace reportfile

// The first band of that kind and group, or null. A group may have both a plain and a repeated
// footer; this does not tell them apart and gives the one written first. The pointer leads into
// `bands` and holds only while that list is unchanged.
const Band* Report::band(Band::Kind kind, int group) const {
    for (const Band& b : bands)
        if (b.kind == kind && b.group == group)
            return &b;
    return nullptr;
}

double Report::pageWidth() const {
    const QSizeF s = pageSize.size(QPageSize::Millimeter);
    // The page size is stored upright, and landscape swaps its sides here and in pageHeight(): A4,
    // 210 x 297 mm, becomes 297 wide and 210 high.
    return orientation == QPageLayout::Landscape ? s.height() : s.width();
}

double Report::pageHeight() const {
    const QSizeF s = pageSize.size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? s.width() : s.height();
}

Report readReport(const QString& text, const QString& file) {
    return reportfile::Reader(text, file).read();
}

Report readReportFile(const QString& path) {
    const QString text =
        reportfile::readTextFile(path, QStringLiteral("Berkas laporan tidak dapat dibuka:\r%1"));
    // Only the file's name, without its folder, goes into the report and its error messages; the
    // full path serves just to open it.
    return readReport(text, QFileInfo(path).fileName());
}

} // namespace tovarin::printing
