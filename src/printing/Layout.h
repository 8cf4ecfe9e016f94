#pragma once

#include <functional>
#include <memory>
#include <vector>

class QVariant;

namespace tovarin::printing {

struct Document;
struct Page;
struct Rows;

// Places the bands of `doc.report` for `doc.rows` on pages.
void layoutDocument(Document& doc);

// Whether two values of a group field belong to the same group: text without
// regard to letter case, numbers by value, null as an empty text.
bool sameGroupValue(const QVariant& a, const QVariant& b);

// Where the records of a document laid out as it is read come from.
class RowSource {
public:
    virtual ~RowSource() = default;
    // Appends the next record to `rows`; false when there is none left.
    // Throws ReportError.
    virtual bool next(Rows& rows) = 0;
};

// A document laid out a record at a time, each page handed on as soon as it
// is complete and the numbers it shows are known: at once, when its group's
// page count is shown when that group ends, when the document's page count
// (or a total of the whole report on every page) is shown at the end. The
// pages handed on are those layoutDocument() gives.
class PageFlow {
public:
    using Sink = std::function<void(Page&& page)>;
    // `source`: where doc.rows gets its records from; none: doc.rows holds
    // every record already.
    PageFlow(Document& doc, RowSource* source, Sink sink);
    ~PageFlow();
    PageFlow(const PageFlow&) = delete;
    PageFlow& operator=(const PageFlow&) = delete;

    // Lays out the next record, or ends the document; false once every page
    // has been handed on. Throws what the source throws.
    bool step();
    bool done() const;
    // The first record that the pages not handed on yet and the rest of the
    // layout still read: the records before it may be let go. 0 for a report
    // whose totals run over every record.
    int firstNeeded() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace tovarin::printing
