#include "Engine.h"

#include "Formula.h"
#include "Layout.h"
#include "Render.h"
#include "ReportData.h"
#include "ReportError.h"
#include "data/AppFolder.h"
#include "data/ConnectionString.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>

namespace tovarin::printing {

// Accepts either kind of slash and finds the name whatever its case: "C:\Laporan\Nilai.rpt" is
// looked up as "Nilai.rpt" in "C:/Laporan". A bare name is sought in the current folder.
QString resolveReportPath(const QString& given) {
    QString path = given;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder =
        slash < 0 ? QStringLiteral(".") : (slash == 0 ? QStringLiteral("/") : path.left(slash));
    const QString name = path.mid(slash + 1);
    // A path ending in a slash has no name and counts as not found; so does a folder that bears
    // the name.
    const QString found = name.isEmpty() ? QString() : data::findFileIgnoringCase(folder, name);
    if (found.isEmpty() || !QFileInfo(found).isFile())
        throw ReportError(ReportError::Kind::MissingFile,
                          QStringLiteral("Berkas laporan tidak ditemukan:\r%1")
                              .arg(QDir::toNativeSeparators(path)));
    return found;
}

QString reportDatabasePath() {
    return data::ConnectionString::parse(data::connectionStringFor(data::applicationFolder()))
        .resolvedPath();
}

namespace {
// The texts a formula requires of fields ({Mahasiswa.Jurusan}='X' and ...):
// what the operator chose, for a report that finds no record to show it.
void collectChosen(const FormulaNode& node, const Report& report, std::vector<QString>& chosen) {
    // Only "and" is followed down: under any other joining a single comparison is not certain to
    // hold, so its value is not a requirement.
    if (node.kind == FormulaNode::Kind::And) {
        for (const auto& child : node.children)
            collectChosen(*child, report, chosen);
        return;
    }
    // One side must be a field and the other a literal; two fields or two literals tell of no
    // choice.
    if (node.kind != FormulaNode::Kind::Equal || node.left.isField == node.right.isField)
        return;
    const auto& field = node.left.isField ? node.left : node.right;
    const auto& value = node.left.isField ? node.right : node.left;
    // The first value found for a field stays, and each report field of that table and column
    // receives it.
    for (size_t i = 0; i < report.fields.size(); ++i)
        if (report.fields[i].table.compare(field.table, Qt::CaseInsensitive) == 0 &&
            report.fields[i].column.compare(field.column, Qt::CaseInsensitive) == 0 &&
            chosen[i].isEmpty())
            chosen[i] = value.literal;
}

// The values the formula's comparisons joined by "and" require, in order.
// A course code's first character goes with the department chosen before
// it and is no choice of its own.
void collectChoices(const FormulaNode& node, QStringList& choices) {
    if (node.kind == FormulaNode::Kind::And) {
        for (const auto& child : node.children)
            collectChoices(*child, choices);
        return;
    }
    if (node.kind != FormulaNode::Kind::Equal || node.left.isField == node.right.isField)
        return;
    const auto& field = node.left.isField ? node.left : node.right;
    const QString value = (node.left.isField ? node.right : node.left).literal.trimmed();
    // A comparison of one character of the code is skipped, while one of the whole code counts as
    // a choice.
    if (field.character > 0 &&
        field.column.compare(QLatin1String("KodeMK"), Qt::CaseInsensitive) == 0)
        return;
    // A value required of two tables, as a join often needs, is listed once, whatever its case.
    if (!value.isEmpty() && !choices.contains(value, Qt::CaseInsensitive))
        choices << value;
}
} // namespace

// Without a title the report's file name serves, less its ending: "riwayat nilai.rpt" gives
// "riwayat nilai". Characters barred from file names become "-", so "2025/2026" turns into
// "2025-2026".
QString documentName(const Document& doc) {
    QString title = doc.report.title;
    if (title.isEmpty()) {
        title = QFileInfo(doc.report.file).fileName();
        if (title.endsWith(QLatin1String(".rpt"), Qt::CaseInsensitive))
            title.chop(4);
    }
    QStringList parts{title};
    parts << doc.choices;
    QString name = parts.join(QStringLiteral(" - "));
    for (QChar& c : name)
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('-');
    return name.trimmed();
}

namespace {
// The report file, the letterhead and the check of the report against the
// database; the select with the formula. Throws ReportError.
struct Prepared {
    std::shared_ptr<Document> doc;
    std::unique_ptr<ReportDatabase> db;
    ReportQuery query;
};

// The report file, the print date and the letterhead. Throws ReportError.
Prepared readDocument(const ReportRequest& request) {
    const QString path = resolveReportPath(request.reportFile);
    Prepared p;
    p.doc = std::make_shared<Document>();
    Document& doc = *p.doc;
    doc.report = readReportFile(path);
    doc.date = request.date.isValid() ? request.date : QDate::currentDate();
    p.db = std::make_unique<ReportDatabase>(request.databasePath.isEmpty() ? reportDatabasePath()
                                                                           : request.databasePath);
    const ReportDatabase& db = *p.db;
    // An office on a server keeps its letterhead there, the same for every
    // PC; otherwise kop.txt beside the report file is the letterhead.
    if (doc.report.usesLetterhead) {
        if (const auto kept = db.letterhead())
            doc.letterhead = readLetterhead(*kept, QStringLiteral("kop (server)"));
        else
            doc.letterhead = readLetterheadFile(data::findFileIgnoringCase(
                QFileInfo(path).absolutePath(), QString::fromLatin1(letterheadFileName)));
    }
    return p;
}

Prepared prepare(const ReportRequest& request) {
    Prepared p = readDocument(request);
    Document& doc = *p.doc;
    const ReportDatabase& db = *p.db;
    if (!doc.report.memoryColumns.isEmpty())
        throw ReportFileError(doc.report.file, doc.report.fromLine,
                              QStringLiteral("data %1 diserahkan program di memori: laporan ini "
                                             "hanya dicetak dari jendelanya")
                                  .arg(doc.report.from));
    try {
        checkReport(doc.report, db.schema(), db.path());
    } catch (const ReportFileError& e) {
        // A table or field of a later version of the program (the grades'
        // states) on a server database not yet brought up to date: the
        // database's fault, and what mends it.
        const bool unknown = e.what_().startsWith(QLatin1String("tabel tidak dikenal")) ||
                             e.what_().startsWith(QLatin1String("field tidak dikenal"));
        if (!unknown || !db.behindTheProgram())
            throw;
        throw ReportError(ReportError::Kind::Database,
                          QStringLiteral("Database di server ini belum diperbarui untuk laporan "
                                         "ini (%1).\rMinta administrator menjalankan sekali: "
                                         "tovarin-admin upgrade")
                              .arg(e.what_()));
    }
    // A report that takes no selection (an empty form) is not narrowed by a
    // formula the window's report control still holds from an earlier print;
    // the caller's required condition narrows every report.
    QString formula = doc.report.takesSelection ? request.formula : QString();
    if (!request.required.isEmpty())
        formula = formula.trimmed().isEmpty()
                      ? request.required
                      : QStringLiteral("(%1) and (%2)").arg(formula, request.required);
    p.query = buildQuery(doc.report, formula, db.schema());
    doc.databasePath = db.path();
    doc.formula = formula;
    doc.chosen.assign(doc.report.fields.size(), QString());
    if (const auto node = parseFormula(formula)) {
        collectChosen(*node, doc.report, doc.chosen);
        collectChoices(*node, doc.choices);
    }
    doc.rows.columns = int(doc.report.fields.size());
    return p;
}
} // namespace

std::shared_ptr<const Document> buildReport(const ReportRequest& request) {
    Prepared p = prepare(request);
    Document& doc = *p.doc;
    doc.rows = p.db->select(p.query.sql, p.query.params, int(doc.report.fields.size()));
    mergeRecords(doc.rows, doc.report);
    layoutDocument(doc);
    return p.doc;
}

ReportStream::ReportStream(const ReportRequest& request) {
    Prepared p = prepare(request);
    m_doc = std::move(p.doc);
    m_db = std::move(p.db);
    try {
        if (!m_db->readHoldsOffWriters())
            m_request = request;
    } catch (const data::DbError&) {
        // Its copy is then laid out from the records.
    }
    const int columns = int(m_doc->report.fields.size());
    if (m_doc->report.merged.isEmpty()) {
        m_source = m_db->open(p.query.sql, p.query.params, columns);
    } else {
        // Records are merged across the whole selection: read whole first.
        m_doc->rows = m_db->select(p.query.sql, p.query.params, columns);
        mergeRecords(m_doc->rows, m_doc->report);
    }
}

ReportStream::ReportStream(std::shared_ptr<Document> doc, std::unique_ptr<RowSource> source)
    : m_doc(std::move(doc)), m_source(std::move(source)) {}

std::unique_ptr<ReportStream> ReportStream::readAgain() const {
    return std::make_unique<ReportStream>(*m_request);
}

namespace {
// The records another document holds, handed on one at a time.
class HeldRecords final : public RowSource {
public:
    explicit HeldRecords(const Rows& rows) : m_rows(rows) {}
    bool next(Rows& rows) override {
        if (m_next >= m_rows.count())
            return false;
        for (int c = 0; c < m_rows.columns; ++c)
            rows.values.push_back(m_rows.at(m_next, c));
        ++rows.records;
        ++m_next;
        return true;
    }

private:
    const Rows& m_rows;
    int m_next = 0;
};
} // namespace

std::unique_ptr<ReportStream> ReportStream::again(const Document& doc) {
    auto copy = std::make_shared<Document>();
    copy->report = doc.report;
    copy->letterhead = doc.letterhead;
    copy->date = doc.date;
    copy->chosen = doc.chosen;
    copy->choices = doc.choices;
    copy->databasePath = doc.databasePath;
    copy->formula = doc.formula;
    copy->rows.columns = doc.rows.columns;
    return std::make_unique<ReportStream>(std::move(copy), std::make_unique<HeldRecords>(doc.rows));
}

struct ReportStream::Feed final : RowSource {
    explicit Feed(ReportStream& stream) : stream(stream) {}
    bool next(Rows&) override { return stream.readAhead(); }
    ReportStream& stream;
};

ReportStream::~ReportStream() = default;

void ReportStream::setSink(Sink sink) {
    m_sink = std::move(sink);
}

void ReportStream::begin() {
    Sink sink = m_sink;
    if (!sink)
        sink = [doc = m_doc.get()](Page&& page) { doc->pages.push_back(std::move(page)); };
    // The layout reads through the stream, which lets the database go once
    // the last record is read, ahead or not.
    if (m_source)
        m_feed = std::make_unique<Feed>(*this);
    m_flow = std::make_unique<PageFlow>(*m_doc, m_feed.get(), std::move(sink));
}

bool ReportStream::step() {
    if (!m_flow)
        begin();
    const bool more = m_flow->step();
    if (m_sink)
        m_doc->rows.dropBefore(m_flow->firstNeeded());
    if (!more) {
        // The database is let go with the last record.
        m_source.reset();
        m_db.reset();
    }
    return more;
}

bool ReportStream::readAhead() {
    if (!m_source)
        return false;
    if (m_source->next(m_doc->rows))
        return true;
    m_source.reset();
    m_db.reset();
    return false;
}

void ReportStream::run() {
    while (step()) {
    }
}

bool ReportStream::done() const {
    return m_flow && m_flow->done();
}

namespace {
// Values ordered as the database orders them for a report: numbers by value,
// text without regard to letter case, an empty value first.
int compareValues(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    bool na = false, nb = false;
    const double da = a.toDouble(&na), db = b.toDouble(&nb);
    if (na && nb && a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString)
        return da < db ? -1 : da > db ? 1 : 0;
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}
} // namespace

std::unique_ptr<ReportStream> memoryReport(const ReportRequest& request, const MemoryTable& table) {
    Prepared p = readDocument(request);
    Document& doc = *p.doc;
    const auto refused = [&](const QString& what) {
        return ReportFileError(doc.report.file, doc.report.fromLine, what);
    };
    if (doc.report.memoryColumns.isEmpty() ||
        doc.report.from.compare(table.name, Qt::CaseInsensitive) != 0)
        throw refused(QStringLiteral("data %1 memory ... diharapkan").arg(table.name));
    checkReport(doc.report, SchemaInfo(), table.name);
    std::vector<int> source; // per report field, its column of the table
    for (const FieldRef& f : doc.report.fields) {
        int column = 0;
        while (column < table.columns.size() &&
               table.columns[column].compare(f.column, Qt::CaseInsensitive) != 0)
            ++column;
        if (column == table.columns.size())
            throw refused(QStringLiteral("kolom %1 tidak diserahkan program").arg(f.column));
        source.push_back(column);
    }
    std::vector<size_t> order(table.rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::vector<Report::SortKey> keys;
    for (const Report::Group& g : doc.report.groups)
        keys.push_back({g.field, false});
    keys.insert(keys.end(), doc.report.sort.begin(), doc.report.sort.end());
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        for (const Report::SortKey& k : keys) {
            const int column = source[size_t(k.field)];
            const int c = compareValues(table.rows[x].value(column), table.rows[y].value(column));
            if (c != 0)
                return k.descending ? c > 0 : c < 0;
        }
        return false;
    });
    doc.rows.columns = int(source.size());
    for (size_t i : order) {
        for (int column : source)
            doc.rows.values.push_back(table.rows[i].value(column));
        ++doc.rows.records;
    }
    doc.chosen.assign(doc.report.fields.size(), QString());
    return std::make_unique<ReportStream>(p.doc, nullptr);
}

int writePdf(ReportStream& stream, const QString& path) {
    PdfFile pdf(stream.document().report, path);
    int pages = 0;
    stream.setSink([&](Page&& page) {
        pdf.add(stream.document(), page);
        ++pages;
    });
    stream.run();
    pdf.commit();
    return pages;
}

} // namespace tovarin::printing
