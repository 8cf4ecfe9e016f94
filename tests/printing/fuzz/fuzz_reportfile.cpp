// libFuzzer target: the report-file reader, the check against the database's
// tables, and the layout of a few records. Any input is read or refused with
// ReportError; a report that reads lays out without fault.

#include "data/Schema.h"
#include "printing/Document.h"
#include "printing/Render.h"
#include "printing/ReportError.h"
#include "printing/ReportFile.h"
#include "printing/SchemaInfo.h"

#include <cstdint>
#include <cstdlib>

using namespace tovarin::printing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const SchemaInfo schema = SchemaInfo::fromStatements(tovarin::data::schemaStatements());
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        Document doc;
        doc.report = readReport(text, QStringLiteral("fuzz.rpt"));
        checkReport(doc.report, schema);
        doc.date = QDate(2026, 1, 31);
        doc.rows.columns = int(doc.report.fields.size());
        // Five records whose values change now and then, for groups.
        doc.rows.records = 5;
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < doc.rows.columns; ++c)
                doc.rows.values.emplace_back(r % (c + 2) == 0 ? QVariant(QStringLiteral("A"))
                                                              : QVariant(qlonglong(r / 2)));
        layoutDocument(doc);
        if (doc.pages.empty())
            std::abort();
        for (size_t p = 0; p < doc.pages.size(); ++p)
            for (const Placement& at : doc.pages[p].items) {
                if (at.band < 0 || size_t(at.band) >= doc.report.bands.size())
                    std::abort();
                for (const Element& e : doc.report.bands[size_t(at.band)].elements)
                    (void)evaluate(e.text, doc, at, int(p));
                for (const Column& c : doc.report.columns)
                    (void)evaluate(c.content, doc, at, int(p));
            }
    } catch (const ReportError&) {
    }
    return 0;
}
