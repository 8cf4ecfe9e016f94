#pragma once

#include "Document.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace tovarin::printing {

// The report file a print command names: the application folder followed by
// a literal that begins with "\" (either separator works), the file's name
// matched without regard to letter case. Throws ReportError (MissingFile).
QString resolveReportPath(const QString& given);

// The database the report reads: the application folder's DBNILAI.mdb.
QString reportDatabasePath();

struct ReportRequest {
    QString reportFile;   // as given by the print command
    QString formula;      // empty: every record
    QString databasePath; // empty: reportDatabasePath()
    QDate date;           // print date; invalid: today
    // A condition every record must meet, whatever the formula or the
    // report file says (a web visitor's own records): and-ed with the
    // formula, and applied even by a report of `selection none`. A report
    // that lacks its fields is refused (FormulaError).
    QString required;
};

// A table the program hands a report in memory instead of the database, for
// what must never be stored (the first passwords of a letter).
struct MemoryTable {
    QString name;
    QStringList columns;
    std::vector<QVariantList> rows; // a value per column
};

// Reads and checks the report file and the letterhead, runs the query with
// the formula and lays out every page. Throws ReportError (or one of its
// kinds) before anything is shown or written.
std::shared_ptr<const Document> buildReport(const ReportRequest& request);

class ReportDatabase;

// A report read and laid out a record at a time, so that its first page can
// be shown or drawn before the last record is read. Each page, once complete
// and numbered, goes to the sink; without a sink it is kept in
// document().pages. A stream with a sink lets go of the records no page to
// come reads.
class ReportStream {
public:
    using Sink = PageFlow::Sink;
    // Reads and checks the report file and the letterhead and runs the query
    // up to its first record: throws ReportError as buildReport() does,
    // before any page exists.
    explicit ReportStream(const ReportRequest& request);
    // A document whose records come from `source` (none: doc->rows holds them).
    ReportStream(std::shared_ptr<Document> doc, std::unique_ptr<RowSource> source);
    // Whether the report can be read again from its database as a copy is
    // drawn, beside this stream: it was read from a database on which an
    // open read keeps no clerk from storing (a server). readAgain() then
    // makes that copy's stream. Otherwise a copy is laid out again from the
    // records, read to the end first (again()).
    bool canReadAgain() const { return m_request.has_value(); }
    std::unique_ptr<ReportStream> readAgain() const;
    // `doc` laid out again from the records it holds, none let go of
    // (every record read: its stream has read to the end), without touching
    // its pages: for drawing a document whose layout is not complete page
    // by page. The stream takes the records one at a time as it lays them
    // out and lets go of them as a stream does; `doc` must outlive it.
    static std::unique_ptr<ReportStream> again(const Document& doc);
    ~ReportStream();
    ReportStream(const ReportStream&) = delete;
    ReportStream& operator=(const ReportStream&) = delete;

    // Before the first step.
    void setSink(Sink sink);
    // Lays out the next record; false once every page has been handed on.
    // Throws ReportError (a database that fails while it is read).
    bool step();
    void run();
    // Reads the next record ahead of the layout; false once every record is
    // read, and the database is let go. A reader that keeps every page (the
    // preview) reads ahead, so that the file is read in the time a whole
    // read takes and not held while the pages are laid out.
    bool readAhead();
    bool done() const;
    // Whether every record is read and the database let go.
    bool recordsRead() const { return !m_source; }
    const Document& document() const { return *m_doc; }
    std::shared_ptr<const Document> shared() const { return m_doc; }

private:
    void begin();

    std::shared_ptr<Document> m_doc;
    std::unique_ptr<ReportDatabase> m_db;
    std::unique_ptr<RowSource> m_source;
    struct Feed;
    std::unique_ptr<Feed> m_feed;
    Sink m_sink;
    std::unique_ptr<PageFlow> m_flow;
    std::optional<ReportRequest> m_request; // when canReadAgain()
};

// A report whose `data` is `table`, the only table it reads: its records are
// the table's rows in the order of the report's groups and sort; no
// selection formula applies. The letterhead is the database's, as for any
// report. Throws ReportError (a report naming another table or column).
std::unique_ptr<ReportStream> memoryReport(const ReportRequest& request, const MemoryTable& table);

// Writes the stream's pages to a PDF file as they are laid out, each let go
// once drawn; the file appears only once it is complete (an error on the way
// leaves nothing). Returns the pages written. Throws ReportError.
int writePdf(ReportStream& stream, const QString& path);

} // namespace tovarin::printing
