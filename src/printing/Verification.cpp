#include "Verification.h"

#include "Engine.h"
#include "Evaluate.h"
#include "Render.h"
#include "ReportError.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/History.h"
#include "data/Printings.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

namespace tovarin::printing {

namespace {

using K = Template::Part::Kind;

[[noreturn]] void unrecorded(const data::DbError& e) {
    throw ReportError(ReportError::Kind::Database,
                      QStringLiteral("Catatan cetakan tidak dapat disimpan; dokumen tidak "
                                     "dicetak.\r") +
                          e.message());
}

// The field of the report named Table.Column, or -1.
int fieldIndex(const Report& r, const char* table, const char* column) {
    for (size_t i = 0; i < r.fields.size(); ++i)
        if (r.fields[i].table.compare(QLatin1String(table), Qt::CaseInsensitive) == 0 &&
            r.fields[i].column.compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString groupValue(const Document& doc, int level, int row) {
    return doc.rows.at(row, doc.report.groups[size_t(level)].field).toString().trimmed();
}

// The formula that selects the group's records alone: the one applied and
// the group's value.
QString selectionOf(const Document& doc, int level, int row) {
    QString value = groupValue(doc, level, row);
    value.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString own =
        QStringLiteral("{%1}='%2'")
            .arg(doc.report.fields[size_t(doc.report.groups[size_t(level)].field)].written(),
                 value);
    return doc.formula.trimmed().isEmpty() ? own
                                           : QStringLiteral("(%1) and %2").arg(doc.formula, own);
}

} // namespace

QString verificationAddress(const Document& doc, const QString& code) {
    QString address = doc.letterhead.value(QStringLiteral("verifikasi")).trimmed();
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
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
        at.end = at.begin;
        while (at.end < end && starts[size_t(at.end - begin)] == at.begin)
            ++at.end;
        at.recordNumber = row - at.begin + 1;
        QJsonArray cells;
        for (const Column& c : r.columns)
            cells.append(evaluate(c.content, doc, at, noPage));
        rows.append(cells);
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("kolom"), captions},
                                                       {QStringLiteral("baris"), rows}})
                                 .toJson(QJsonDocument::Compact));
}

// The codes of one printed copy and their records.
class PrintedCopy::Recorder final : public Issuer {
public:
    explicit Recorder(const Document& doc) {
        const QString who = data::history::currentOperator();
        m_printedBy = who.isEmpty()
                          ? data::history::computerLogin() + QStringLiteral(" (login komputer)")
                          : who;
        try {
            m_connection.Open(QStringLiteral("PROVIDER=SQLite;Data Source=") + doc.databasePath);
        } catch (const data::DbError& e) {
            unrecorded(e);
        }
    }

    QString code(const Document& doc, int level, int begin, int end) override {
        auto& code = m_codes[{level, begin}];
        if (!code.isEmpty())
            return code;
        data::printings::Printing p;
        p.code = data::printings::newCode();
        p.kind = doc.report.title;
        p.nim = groupValue(doc, level, begin);
        if (const int name = fieldIndex(doc.report, "Mahasiswa", "NamaMhs"); name >= 0)
            p.name = doc.rows.at(begin, name).toString().trimmed();
        p.when = QDateTime::currentDateTimeUtc();
        p.printedBy = m_printedBy;
        p.values = printedValues(doc, begin, end);
        p.hash = data::printings::valuesHash(p.values);
        p.report = QFileInfo(doc.report.file).fileName();
        p.selection = selectionOf(doc, level, begin);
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
    std::map<std::pair<int, int>, QString> m_codes;
};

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
    const Report& r = m_doc.report;
    try {
        data::Transaction t(m_recorder->connection());
        for (const Page& page : m_doc.pages)
            for (const Placement& at : page.items) {
                const Band& band = r.bands[size_t(at.band)];
                if (at.row >= 0 && band.kind == Band::Kind::GroupFooter &&
                    std::any_of(band.elements.begin(), band.elements.end(),
                                [](const Element& e) { return hasVerification(e.text); }))
                    m_recorder->code(m_doc, band.group, at.begin, at.end);
            }
        t.commit();
    } catch (const data::DbError& e) {
        unrecorded(e);
    }
}

void writePrintedPdf(const Document& doc, const QString& path) {
    PdfFile pdf(doc.report, path);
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
    request.formula = printing.selection;
    request.databasePath = databasePath;
    const auto doc = buildReport(request);
    if (doc->rows.count() == 0)
        return std::nullopt;
    return printedValues(*doc, 0, doc->rows.count());
}

} // namespace tovarin::printing
