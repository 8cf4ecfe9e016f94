/*
 * Gives each group whose footer shows a verification code a code of its own, and records with it
 * the values as printed, their hash and the formula that selects the same records again. Codes are
 * handed out through the document's `issuer`. For a document held whole that is PrintedCopy's
 * Recorder, which issueAll() makes store every code in one transaction before drawing. For a long
 * one, printStreamed() reads twice: the first reading's records wait in a Spool until they are
 * committed, and the second is drawn with Recorded comparing hashes before it gives a code.
 * currentValues() applies a stored selection to produce the values anew.
 */
#include "Verification.h"

#include "Engine.h"
#include "Evaluate.h"
#include "Render.h"
#include "ReportError.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/History.h"
#include "data/Printings.h"

#include <QDataStream>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>

#include <map>

namespace tovarin::printing {

namespace {

using K = Template::Part::Kind;

// Turns a DbError met while recording into the ReportError that the printing functions promise.
// Being [[noreturn]], it may end a catch block in a function that still has a value to return.
[[noreturn]] void unrecorded(const data::DbError& e) {
    throw ReportError(ReportError::Kind::Database,
                      QStringLiteral("Catatan cetakan tidak dapat disimpan; dokumen tidak "
                                     "dicetak.\r") +
                          e.message());
}

// The field of the report named Table.Column, or -1.
int fieldIndex(const Report& r, const char* table, const char* column) {
    // Letter case is ignored and the first match wins. Callers have to test for -1 before using
    // the result as an index.
    for (size_t i = 0; i < r.fields.size(); ++i)
        if (r.fields[i].table.compare(QLatin1String(table), Qt::CaseInsensitive) == 0 &&
            r.fields[i].column.compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// The value is trimmed, so padding in the database neither reaches a record's `nim` nor makes the
// two readings of printStreamed() differ. `row` is an index into doc.rows, and any row of the
// group will do.
QString groupValue(const Document& doc, int level, int row) {
    return doc.rows.at(row, doc.report.groups[size_t(level)].field).toString().trimmed();
}

// The formula that selects the group's records alone: the one applied and
// the group's value.
QString selectionOf(const Document& doc, int level, int row) {
    QString value = groupValue(doc, level, row);
    // The value goes between single quotes in the formula, so a quote within it is doubled: O'Neil
    // becomes 'O''Neil'.
    value.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString own =
        QStringLiteral("{%1}='%2'")
            .arg(doc.report.fields[size_t(doc.report.groups[size_t(level)].field)].written(),
                 value);
    // The applied formula is put in parentheses so that an "or" in it cannot take in the group's
    // condition: "a or b" becomes "(a or b) and {T.C}='x'". Both arguments go to one arg() call,
    // so a "%2" within the formula's own text is not replaced.
    return doc.formula.trimmed().isEmpty() ? own
                                           : QStringLiteral("(%1) and %2").arg(doc.formula, own);
}

} // namespace

QString verificationAddress(const Document& doc, const QString& code) {
    QString address = doc.letterhead.value(QStringLiteral("verifikasi")).trimmed();
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    // Tested after the slashes are removed, so an address of nothing but slashes also falls back
    // to the default.
    if (address.isEmpty())
        address = QString::fromLatin1(defaultVerificationAddress);
    return address + QStringLiteral("/verifikasi/") + code;
}

bool hasVerification(const Template& text) {
    return std::any_of(text.parts.begin(), text.parts.end(), [](const Template::Part& p) {
        return p.kind == K::VerificationCode || p.kind == K::VerificationAddress;
    });
}

bool verifies(const Report& report) {
    for (const Band& b : report.bands)
        for (const Element& e : b.elements)
            if (hasVerification(e.text))
                return true;
    return false;
}

QString printedValues(const Document& doc, int begin, int end) {
    const Report& r = doc.report;
    QJsonArray captions;
    for (const Column& c : r.columns)
        captions.append(c.caption);
    // Each record numbered within its innermost group, as its row prints it.
    const int inner = r.groups.empty() ? -1 : r.groups.back().field;
    // For each record, the row where its run of equal innermost group values starts. With begin 10
    // and the values A A B B B, starts is 10 10 12 12 12. The list is indexed from `begin`, hence
    // the `row - begin` below, and a run never reaches back before `begin`.
    std::vector<int> starts;
    for (int row = begin; row < end; ++row)
        starts.push_back(
            row > begin && inner >= 0 &&
                    sameGroupValue(doc.rows.at(row - 1, inner), doc.rows.at(row, inner))
                ? starts.back()
                : row);
    QJsonArray rows;
    const Page noPage;
    for (int row = begin; row < end; ++row) {
        Placement at;
        at.band = r.bandIndex.detail;
        at.row = row;
        at.begin = starts[size_t(row - begin)];
        // Finds the end of the record's run by walking forward while the start stays the same. In
        // the example above, row 13 gets begin 12, end 15 and record number 2.
        at.end = at.begin;
        while (at.end < end && starts[size_t(at.end - begin)] == at.begin)
            ++at.end;
        at.recordNumber = row - at.begin + 1;
        QJsonArray cells;
        // Cells are evaluated against one empty Page, so the values do not depend on where the
        // page breaks fell. Both readings, and a later currentValues(), can therefore be compared
        // with each other.
        for (const Column& c : r.columns)
            cells.append(evaluate(c.content, doc, at, noPage));
        rows.append(cells);
    }
    // QJsonObject keeps its keys sorted and the output is compact, so equal values give equal text
    // and hence equal hashes. A change to this form would make new values differ from those
    // already recorded.
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("kolom"), captions},
                                                       {QStringLiteral("baris"), rows}})
                                 .toJson(QJsonDocument::Compact));
}

namespace {

// Who prints: the operator, or the computer's login.
QString printedBy() {
    const QString who = data::history::currentOperator();
    return who.isEmpty() ? data::history::computerLogin() + QStringLiteral(" (login komputer)")
                         : who;
}

// The connection the records are written on: the document's database.
void openRecords(data::Connection& connection, const QString& databasePath) {
    try {
        connection.Open(QStringLiteral("PROVIDER=SQLite;Data Source=") + databasePath);
    } catch (const data::DbError& e) {
        unrecorded(e);
    }
}

// The record of a new code for records [begin, end) of group level `level`.
data::printings::Printing newRecord(const Document& doc, int level, int begin, int end,
                                    const QString& by) {
    data::printings::Printing p;
    p.code = data::printings::newCode();
    p.kind = doc.report.title;
    p.nim = groupValue(doc, level, begin);
    // A report without this field still gets its record; the name is then left empty.
    if (const int name = fieldIndex(doc.report, "Mahasiswa", "NamaMhs"); name >= 0)
        p.name = doc.rows.at(begin, name).toString().trimmed();
    p.when = QDateTime::currentDateTimeUtc();
    p.printedBy = by;
    p.values = printedValues(doc, begin, end);
    // Taken from p.values, so it has to follow the line that fills them. Recorded compares this
    // hash instead of keeping the values in memory.
    p.hash = data::printings::valuesHash(p.values);
    // The file name alone is kept, without its folder; currentValues() puts it behind the folder
    // it is given.
    p.report = QFileInfo(doc.report.file).fileName();
    p.selection = selectionOf(doc, level, begin);
    return p;
}

// Calls `show(level, begin, end)` for each student's document whose footer
// on `page` shows a code.
template <typename Show> void eachCode(const Report& r, const Page& page, Show show) {
    // A group is found by its footer, so one that runs over several pages is reported on the page
    // where it ends. The placement's begin and end are the group's records, and rows below 0 are
    // passed over.
    for (const Placement& at : page.items) {
        const Band& band = r.bands[size_t(at.band)];
        if (at.row >= 0 && band.kind == Band::Kind::GroupFooter &&
            std::any_of(band.elements.begin(), band.elements.end(),
                        [](const Element& e) { return hasVerification(e.text); }))
            show(band.group, at.begin, at.end);
    }
}

using Key = std::pair<int, int>; // a group's level and first record

} // namespace

// The codes of one printed copy and their records.
class PrintedCopy::Recorder final : public Issuer {
public:
    explicit Recorder(const Document& doc) : m_printedBy(printedBy()) {
        openRecords(m_connection, doc.databasePath);
    }

    QString code(const Document& doc, int level, int begin, int end) override {
        // The reference is to the map's own entry, which is created empty and filled only after
        // record() has succeeded. After a failure it is still empty, so an unrecorded code is not
        // handed out by a later call.
        auto& code = m_codes[{level, begin}];
        if (!code.isEmpty())
            return code;
        const auto p = newRecord(doc, level, begin, end, m_printedBy);
        try {
            data::printings::record(m_connection, p);
        } catch (const data::DbError& e) {
            unrecorded(e);
        }
        code = p.code;
        return code;
    }

    data::Connection& connection() { return m_connection; }

private:
    data::Connection m_connection;
    QString m_printedBy;
    std::map<Key, QString> m_codes;
};

// The copy keeps a reference to the document, which must outlive it. Without a code to show,
// m_recorder stays null, no database is opened, and the destructor and issueAll() do nothing.
PrintedCopy::PrintedCopy(const Document& doc) : m_doc(doc) {
    if (!verifies(doc.report))
        return;
    m_recorder = std::make_shared<Recorder>(doc);
    doc.issuer = m_recorder;
}

PrintedCopy::~PrintedCopy() {
    if (m_recorder)
        m_doc.issuer.reset();
}

void PrintedCopy::issueAll() {
    if (!m_recorder)
        return;
    try {
        // Works on the recorder's own connection, so the records that code() writes belong to this
        // transaction. The codes stay in m_codes, and drawing the pages afterwards gets the same
        // ones. A ReportError from code() passes the catch below and commit() is not reached.
        data::Transaction t(m_recorder->connection());
        for (const Page& page : m_doc.pages)
            eachCode(m_doc.report, page, [&](int level, int begin, int end) {
                m_recorder->code(m_doc, level, begin, end);
            });
        t.commit();
    } catch (const data::DbError& e) {
        unrecorded(e);
    }
}

namespace {

// The codes recorded by the first reading, handed to the second's documents
// as long as each prints what its record keeps.
class Recorded final : public Issuer {
public:
    // Keeps of a group's record what its pages are checked against.
    void add(const Key& key, const data::printings::Printing& p) {
        // emplace() leaves an existing entry as it is, so a second record for the same key would
        // be dropped here though not in the Spool. printStreamed() asks has() first to keep the
        // two in step.
        m_records.emplace(key, Entry{p.code, p.nim, p.hash});
    }
    bool has(const Key& key) const { return m_records.count(key) > 0; }

    QString code(const Document& doc, int level, int begin, int end) override {
        // The key is the group's level and first row, so it fits only while both readings yield
        // the same rows. If a record inserted earlier moves a group from row 40 to 41, its key is
        // not found, or belongs to another student and the `nim` test catches it.
        const auto found = m_records.find({level, begin});
        const QString nim = groupValue(doc, level, begin);
        if (found == m_records.end())
            throw changed(nim);
        Entry& e = found->second;
        // The values are compared at the first request only; drawing the code again, or its
        // address beside it, does not build them anew.
        if (!e.handed) {
            if (e.nim != nim ||
                e.hash != data::printings::valuesHash(printedValues(doc, begin, end)))
                throw changed(nim);
            e.handed = true;
        }
        return e.code;
    }

    // Throws ReportError when a code recorded was not printed.
    void checkEveryCodePrinted() const {
        // Catches what code() cannot: a group that vanished between the readings never asks for
        // its code.
        for (const auto& [key, e] : m_records)
            if (!e.handed)
                throw changed(e.nim);
    }

private:
    static ReportError changed(const QString& nim) {
        return ReportError(ReportError::Kind::Database,
                           QStringLiteral("Data berubah selama dokumen dicetak (NIM %1): "
                                          "salinan ini tidak dicetak.\rCetak sekali lagi.")
                               .arg(nim));
    }

    struct Entry {
        QString code, nim, hash;
        bool handed = false;
    };
    std::map<Key, Entry> m_records;
};

// The records of a copy's codes until they are recorded, in a file of their
// own (readable by its owner alone, removed at the end): a department's
// values as printed are more than the memory should hold.
class Spool {
public:
    Spool() {
        if (!m_file.open())
            throw failed(QStringLiteral("dibuat"));
        m_out.setDevice(&m_file);
    }
    void add(const data::printings::Printing& p) {
        // each() reads the fields back in exactly this order. QDataStream stores no field names,
        // so a field added or moved here must be changed there too.
        m_out << p.code << p.kind << p.nim << p.name << p.when << p.printedBy << p.hash << p.values
              << p.report << p.selection;
        if (m_out.status() != QDataStream::Ok)
            throw failed(QStringLiteral("ditulis"));
        ++m_count;
    }
    int count() const { return m_count; }
    // Each record, in the order added.
    template <typename Take> void each(Take take) {
        // Adding leaves the position at the end of the file, so reading first goes back to the
        // start. The status is tested after each record, before take() sees it, so a record cut
        // short is not passed on.
        m_file.seek(0);
        QDataStream in(&m_file);
        for (int i = 0; i < m_count; ++i) {
            data::printings::Printing p;
            in >> p.code >> p.kind >> p.nim >> p.name >> p.when >> p.printedBy >> p.hash >>
                p.values >> p.report >> p.selection;
            if (in.status() != QDataStream::Ok)
                throw failed(QStringLiteral("dibaca"));
            take(p);
        }
    }

private:
    ReportError failed(const QString& how) const {
        return ReportError(ReportError::Kind::Database,
                           QStringLiteral("Berkas sementara untuk catatan cetakan tidak dapat %1; "
                                          "dokumen tidak dicetak.\r%2")
                               .arg(how, m_file.errorString()));
    }

    QTemporaryFile m_file;
    QDataStream m_out;
    int m_count = 0;
};

} // namespace

void printStreamed(const Reading& read, const std::function<void(ReportStream&)>& draw, int from,
                   int to) {
    const auto issuer = std::make_shared<Recorded>();
    Spool spool;
    QString databasePath;
    {
        const auto first = read();
        const Document& doc = first->document();
        // Copied out because `doc` belongs to the first reading, which is destroyed at the end of
        // this block, before the connection for writing is opened.
        databasePath = doc.databasePath;
        const QString by = printedBy();
        first->setSink([&](Page&& page) {
            // With from 3 and to -1, pages 3 to the last pass. A group whose footer lies outside
            // the range gets no record, and asking Recorded for its code throws, so `draw` must
            // keep to the same pages.
            if (page.number < from || (to >= 0 && page.number > to))
                return;
            eachCode(doc.report, page, [&](int level, int begin, int end) {
                // A group may show its code in more than one footer band. Without this test each
                // would add another record under a new code.
                if (issuer->has({level, begin}))
                    return;
                const auto p = newRecord(doc, level, begin, end, by);
                issuer->add({level, begin}, p);
                spool.add(p);
            });
        });
        first->run();
    }
    if (spool.count() > 0) {
        data::Connection connection;
        openRecords(connection, databasePath);
        try {
            // Nothing is committed unless every record was read back and written: an error from
            // the spool or from record() leaves the block before commit().
            data::Transaction t(connection);
            spool.each([&](const data::printings::Printing& p) {
                data::printings::record(connection, p);
            });
            t.commit();
        } catch (const data::DbError& e) {
            unrecorded(e);
        }
    }
    const auto second = read();
    // The issuer has to be in place before `draw` runs, as the codes are asked for while the pages
    // are drawn.
    second->document().issuer = issuer;
    draw(*second);
    second->document().issuer.reset();
    issuer->checkEveryCodePrinted();
}

int writePrintedPdf(const Reading& read, const QString& path) {
    auto first = read();
    PdfFile pdf(first->document().report, path);
    int pages = 0;
    // The reading opened for the PDF's page setup also serves as the first of the two. Moving it
    // out leaves `first` null, so the next call reads anew and read() runs twice in all, not three
    // times.
    printStreamed([&] { return first ? std::move(first) : read(); },
                  [&](ReportStream& stream) {
                      stream.setSink([&](Page&& page) {
                          pdf.add(stream.document(), page);
                          ++pages;
                      });
                      stream.run();
                  });
    // Reached only when printStreamed() has returned, thus after its final check; a changed value
    // throws past it.
    pdf.commit();
    return pages;
}

void writePrintedPdf(const Document& doc, const QString& path) {
    PdfFile pdf(doc.report, path);
    // The copy must live until the last page is added, since its destructor takes the issuer away
    // from the document.
    PrintedCopy copy(doc);
    copy.issueAll();
    for (const Page& page : doc.pages)
        pdf.add(doc, page);
    pdf.commit();
}

std::optional<QString> currentValues(const data::printings::Printing& printing,
                                     const QString& folder, const QString& databasePath) {
    ReportRequest request;
    request.reportFile = folder + QStringLiteral("\\") + printing.report;
    // The stored selection admits the one group's records alone, so the whole range from 0 to
    // count() is that student's document, in the same JSON form as the record's values.
    request.formula = printing.selection;
    request.databasePath = databasePath;
    const auto doc = buildReport(request);
    if (doc->rows.count() == 0)
        return std::nullopt;
    return printedValues(*doc, 0, doc->rows.count());
}

} // namespace tovarin::printing
