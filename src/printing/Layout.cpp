#include "Layout.h"

#include "Document.h"

#include <QPointF>
#include <QRectF>

#include <climits>
#include <deque>
#include <functional>

namespace tovarin::printing {

namespace {

bool isNumber(const QVariant& v) {
    const int t = v.typeId();
    return t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::Double;
}

// The end of the records of a report's totals while they are still read:
// a total runs up to the last record read when it is drawn.
constexpr int openEnd = INT_MAX;

// The first record a page's placements read.
int firstOf(const Page& page) {
    int first = INT_MAX;
    for (const Placement& at : page.items) {
        if (at.row >= 0)
            first = std::min(first, at.row);
        if (at.end != openEnd)
            first = std::min(first, at.begin);
    }
    return first;
}

// Places the bands a record at a time; each page, once complete, goes to
// `m_done` with the first record of its groups (per level; -1 for a page
// without a record).
class Layouter {
public:
    using Done = std::function<void(Page&&, const std::vector<int>&)>;
    Layouter(Document& doc, RowSource* source, Done done)
        : m_doc(doc), m_report(doc.report), m_source(source), m_done(std::move(done)),
          m_levels(int(doc.report.groups.size())), m_pageHeader(doc.report.bandIndex.pageHeader),
          m_pageFooter(doc.report.bandIndex.pageFooter), m_detail(doc.report.bandIndex.detail),
          m_reportHeader(doc.report.bandIndex.reportHeader),
          m_reportFooter(doc.report.bandIndex.reportFooter), m_noData(doc.report.bandIndex.noData),
          m_headers(doc.report.bandIndex.groupHeaders),
          m_footers(doc.report.bandIndex.groupFooters), m_pageEnds(doc.report.bandIndex.pageEnds) {
        m_begin.assign(size_t(m_levels), 0);
        m_end.assign(size_t(m_levels), 0);
        const double footer = m_pageFooter >= 0 ? height(m_pageFooter) : 0;
        m_bodyBottom = m_report.pageHeight() - m_report.marginBottom - footer;
    }

    // Lays out the next record, or ends the document; false once the last
    // page has been handed on.
    bool step() {
        const bool cardLayout = m_report.cards.across > 0;
        switch (m_state) {
        case State::Before:
            cardLayout ? beginCards() : beginList();
            m_state = State::Records;
            return true;
        case State::Records:
            if (has(m_next)) {
                cardLayout ? cardRecord(m_next) : listRecord(m_next);
                ++m_next;
                return true;
            }
            cardLayout ? endCards() : endList();
            hand();
            m_state = State::Done;
            return false;
        case State::Done:
            break;
        }
        return false;
    }
    bool done() const { return m_state == State::Done; }

    // The first record the rest of the layout and the page being laid out read.
    int firstNeeded() const {
        int first = std::max(0, m_next - 1);
        for (int b : m_begin)
            first = std::min(first, b);
        if (m_lastRow >= 0)
            first = std::min(first, m_lastRow);
        return std::min(first, firstOf(m_page));
    }

private:
    // Whether record r exists, read from the source when it is needed.
    bool has(int r) {
        while (r >= m_doc.rows.count() && m_source && !m_sourceEnded)
            m_sourceEnded = !m_source->next(m_doc.rows);
        return r < m_doc.rows.count();
    }
    int lastRecord() const { return m_doc.rows.count() - 1; }

    // The footers that close a group: the repeated one, then its ending.
    double footersHeight(int level) const {
        double h = 0;
        for (int b : {m_pageEnds[size_t(level)], m_footers[size_t(level)]})
            if (b >= 0)
                h += height(b);
        return h;
    }
    // The room kept free at the foot of a page for the repeated footers of
    // the groups [0, levels) that go on.
    double reserve(int levels) const {
        double h = 0;
        for (int k = 0; k < levels; ++k)
            if (m_pageEnds[size_t(k)] >= 0)
                h += height(m_pageEnds[size_t(k)]);
        return h;
    }
    double height(int band) const { return m_report.bands[size_t(band)].height; }

    const QVariant& groupValue(int level, int row) const {
        return m_doc.rows.at(row, m_report.groups[size_t(level)].field);
    }
    // The first group level whose value changes between row-1 and row.
    int changedLevel(int row) const {
        if (row == 0)
            return 0;
        for (int k = 0; k < m_levels; ++k)
            if (!sameGroupValue(groupValue(k, row - 1), groupValue(k, row)))
                return k;
        return m_levels;
    }
    int groupEnd(int level, int begin) {
        int r = begin + 1;
        while (has(r) && changedLevel(r) > level)
            ++r;
        return r;
    }

    // Scope of aggregates for a band at group level `level` (-1: the report).
    std::pair<int, int> scope(int level) const {
        if (level < 0 || level >= m_levels)
            return {0, m_source ? openEnd : m_doc.rows.count()};
        return {m_begin[size_t(level)], m_end[size_t(level)]};
    }

    void add(int band, int row, double x, double y, int level, int recno = 0) {
        const auto [b, e] = scope(level);
        if (row >= 0 && !m_keyed) {
            m_pageKeys = m_begin;
            m_keyed = true;
        }
        m_page.items.push_back({band, row, x, y, b, e, recno});
    }

    // The page laid out goes on.
    void hand() {
        m_done(std::move(m_page), m_keyed ? m_pageKeys : std::vector<int>(size_t(m_levels), -1));
        m_page = Page();
    }

    void startPage(int row) {
        if (m_pages++ > 0)
            hand();
        m_keyed = false;
        m_y = m_report.marginTop;
        m_bodyItems = 0;
        m_repeatedOnPage = 0;
        if (m_pages == 1) {
            if (m_reportHeader >= 0) {
                add(m_reportHeader, row, m_report.marginLeft, m_y, -1);
                m_y += height(m_reportHeader);
            }
        }
        if (m_pageHeader >= 0) {
            add(m_pageHeader, row, m_report.marginLeft, m_y, -1);
            m_y += height(m_pageHeader);
        }
    }

    void finishPage(int lastRow) {
        if (m_pageFooter >= 0)
            add(m_pageFooter, lastRow, m_report.marginLeft, m_bodyBottom, -1);
    }

    // `continuing`: the groups [0, continuing) that go on to the next page,
    // whose repeated footers end this one.
    void newPage(int row, int openLevels, int continuing) {
        for (int k = continuing - 1; k >= 0; --k) {
            const int b = m_pageEnds[size_t(k)];
            if (b < 0 || m_lastRow < 0)
                continue;
            add(b, m_lastRow, m_report.marginLeft, m_y, k);
            m_y += height(b);
        }
        finishPage(m_lastRow);
        startPage(row);
        for (int k = 0; k < openLevels; ++k) {
            const int h = m_headers[size_t(k)];
            if (h >= 0 && m_report.bands[size_t(h)].repeat)
                place(h, row, k, 0, k);
        }
        m_repeatedOnPage = m_bodyItems;
    }

    // Places a band in the list flow; `keepWith` is the height that must fit
    // below it on the same page (a group header keeps its first record).
    // `continuing` (-1: openLevels): the groups that go on after this band.
    void place(int band, int row, int level, double keepWith, int openLevels, int recno = 0,
               int continuing = -1) {
        if (continuing < 0)
            continuing = openLevels;
        const double h = height(band);
        if (m_bodyItems > 0 && m_y + h + keepWith > m_bodyBottom - reserve(continuing) + 0.001)
            newPage(row, openLevels, continuing);
        add(band, row, m_report.marginLeft, m_y, level, recno);
        m_y += h;
        ++m_bodyItems;
        if (row >= 0)
            m_lastRow = row;
    }

    int keepOf(int band) const { return band >= 0 ? m_report.bands[size_t(band)].keep : 0; }

    // The height from record `from` to the end of the records [from, end):
    // their detail bands, the groups that open and close between them, and
    // the footers that close at `end`.
    double runHeight(int from, int end) {
        double h = 0;
        for (int r = from; r < end; ++r) {
            if (r > from) {
                const int level = changedLevel(r);
                for (int k = m_levels - 1; k >= level; --k)
                    h += footersHeight(k);
                for (int k = level; k < m_levels; ++k)
                    if (m_headers[size_t(k)] >= 0)
                        h += height(m_headers[size_t(k)]);
            }
            h += height(m_detail);
        }
        const bool last = !has(end);
        const int closing = last ? 0 : changedLevel(end);
        for (int k = m_levels - 1; k >= closing; --k)
            h += footersHeight(k);
        if (last && m_reportFooter >= 0)
            h += height(m_reportFooter);
        return h;
    }

    // A footer with "keep N" does not stand alone at the top of a page: when
    // record r begins the last N records before it and they and the
    // footers do not fit on this page, the page breaks before record r.
    void keepEndingTogether(int r) {
        if (m_bodyItems == 0 || m_headersPlacedFor == r)
            return; // the headers of r's group already kept these rows with them
        const double need = keepNeeded(r);
        if (need > 0 && m_y + need > m_bodyBottom + 0.001 && !onlyRepeatedHeaders())
            newPage(r, m_levels, m_levels);
    }

    // The height that must fit on the page from record r on: the last
    // records of a group whose footer keeps them, with the footers; 0 when
    // no such run begins at r.
    double keepNeeded(int r) {
        int from = -1, end = -1;
        auto consider = [&](int keep, int begin, int groupEnd) {
            if (keep <= 0)
                return;
            const int start = std::max(begin, groupEnd - keep);
            if (start == r && (from < 0 || groupEnd > end)) {
                from = start;
                end = groupEnd;
            }
        };
        for (int k = 0; k < m_levels; ++k)
            consider(keepOf(m_footers[size_t(k)]), m_begin[size_t(k)], m_end[size_t(k)]);
        // The report's end, where it lies within the records the footer keeps.
        const int keepLast = keepOf(m_reportFooter);
        if (keepLast > 0)
            consider(keepLast, 0, has(r + keepLast) ? openEnd : m_doc.rows.count());
        return from < 0 ? 0 : runHeight(from, end);
    }

    // Whether the page holds nothing yet but the headers repeated on it.
    bool onlyRepeatedHeaders() const { return m_bodyItems <= m_repeatedOnPage; }

    double firstHeight(int fromLevel) const {
        for (int k = fromLevel; k < m_levels; ++k)
            if (m_headers[size_t(k)] >= 0)
                return height(m_headers[size_t(k)]);
        return height(m_detail);
    }

    void closeGroups(int downTo, int lastRow) {
        for (int k = m_levels - 1; k >= downTo; --k)
            for (int b : {m_pageEnds[size_t(k)], m_footers[size_t(k)]})
                if (b >= 0)
                    place(b, lastRow, k, 0, k + 1, 0, k);
    }

    // The groups [level, levels) begin at record r: their records from r on.
    void openGroups(int level, int r) {
        for (int k = level; k < m_levels; ++k) {
            m_begin[size_t(k)] = r;
            m_end[size_t(k)] = groupEnd(k, r);
        }
    }

    // List layout: the bands one below the other, page after page.
    void beginList() {
        startPage(has(0) ? 0 : -1);
        noteIfEmpty();
    }

    void listRecord(int r) {
        const int level = changedLevel(r);
        if (r > 0)
            closeGroups(level, r - 1);
        openGroups(level, r);
        for (int k = level; k < m_levels; ++k) {
            if (m_report.groups[size_t(k)].newPage && r > 0 && m_bodyItems > 0)
                newPage(r, k, k);
            if (m_headers[size_t(k)] >= 0)
                placeGroupHeader(k, r);
        }
        keepEndingTogether(r);
        const int inner = m_levels - 1;
        const int recno = r - (m_levels > 0 ? m_begin[size_t(inner)] : 0) + 1;
        place(m_detail, r, inner, 0, m_levels, recno);
        m_lastRow = r;
    }

    void endList() {
        if (has(0))
            closeGroups(0, lastRecord());
        if (m_reportFooter >= 0)
            place(m_reportFooter, has(0) ? lastRecord() : -1, -1, 0, 0);
        finishPage(m_lastRow);
    }

    // The header of group k at record r, kept on the page with what follows it.
    void placeGroupHeader(int k, int r) {
        // A header keeps its first record, or the whole run its footer keeps
        // when that run begins here.
        double keepWith = firstHeight(k + 1);
        if (const double run = keepNeeded(r); run > 0) {
            keepWith = run;
            for (int i = k + 1; i < m_levels; ++i)
                if (m_headers[size_t(i)] >= 0)
                    keepWith += height(m_headers[size_t(i)]);
        }
        // ... and the room for the repeated footers below it.
        keepWith += reserve(m_levels) - reserve(k);
        place(m_headers[size_t(k)], r, k, keepWith, k);
        m_headersPlacedFor = r;
    }

    // Card layout: cells of a fixed size, across and then down the page.
    void beginCards() {
        const int cardLevel = m_report.cards.group;
        m_cardHeader = cardLevel >= 0 ? m_headers[size_t(cardLevel)] : -1;
        m_cardFooter = cardLevel >= 0 ? m_footers[size_t(cardLevel)] : -1;
        openCardPage(has(0) ? 0 : -1);
        noteIfEmpty();
    }

    void cardRecord(int r) {
        const int level = changedLevel(r);
        openGroups(level, r);
        if (m_report.cards.group < 0)
            cardOfRecord(r, level, m_anyCard);
        else
            cardsOfGroup(r, level, m_anyCard);
        m_anyCard = true;
        m_lastRow = r;
    }

    void endCards() {
        if (m_anyCard && m_report.cards.group >= 0)
            closeCard(lastRecord());
        cardsReportFooter(m_anyCard);
        finishPage(m_lastRow);
    }

    void openCardPage(int row) {
        startPage(row);
        m_cardsTop = m_y;
        m_cell = 0;
    }

    // The top-left corner of cell `index` of the page, mm.
    QPointF cellOrigin(int index) const {
        const auto& c = m_report.cards;
        return QPointF(m_report.marginLeft + (index % c.across) * (c.width + c.gapX),
                       m_cardsTop + (index / c.across) * (c.height + c.gapY));
    }

    // Moves to the next cell, on a new page when this one is full.
    void nextCell(int row) {
        const auto& c = m_report.cards;
        ++m_cell;
        const bool full =
            m_cell >= c.across * c.down || cellOrigin(m_cell).y() + c.height > m_bodyBottom + 0.001;
        if (full) {
            finishPage(m_lastRow);
            openCardPage(row);
        }
    }

    // Whether record r begins a group, other than the card's, that starts a new page.
    bool outerPageBreak(int r, int level) const {
        for (int k = level; k < m_levels; ++k)
            if (m_report.groups[size_t(k)].newPage && k != m_report.cards.group && r > 0)
                return true;
        return false;
    }

    // The place of the card that record r begins: the next cell, or a new page.
    void nextCard(int r, int level) {
        if (outerPageBreak(r, level)) {
            finishPage(m_lastRow);
            openCardPage(r);
        } else {
            nextCell(r);
        }
    }

    void frameCell() {
        const auto& c = m_report.cards;
        if (!c.border)
            return;
        const QPointF o = cellOrigin(m_cell);
        m_page.frames.push_back(QRectF(o.x(), o.y(), c.width, c.height));
    }

    // A card for each record: its frame and its detail band.
    void cardOfRecord(int r, int level, bool anyCard) {
        if (anyCard)
            nextCard(r, level);
        frameCell();
        const QPointF o = cellOrigin(m_cell);
        const int inner = m_levels - 1;
        add(m_detail, r, o.x(), o.y(), inner, r - (m_levels > 0 ? m_begin[size_t(inner)] : 0) + 1);
    }

    // A card for each value of the card group: record r in the current card,
    // or in a new one where the value changes or the card is full.
    void cardsOfGroup(int r, int level, bool anyCard) {
        if (level <= m_report.cards.group) {
            if (anyCard) {
                closeCard(r - 1);
                nextCard(r, level);
            }
            startCard(r);
        }
        const double dh = height(m_detail);
        const double headerH = m_cardHeader >= 0 ? height(m_cardHeader) : 0;
        const double footerH = m_cardFooter >= 0 ? height(m_cardFooter) : 0;
        if (m_cardY + dh > m_report.cards.height - footerH + 0.001 && m_cardY > headerH) {
            // The card is full: the group goes on in the next card.
            nextCell(r);
            startCard(r);
        }
        const QPointF o = cellOrigin(m_cell);
        const int inner = m_levels - 1;
        add(m_detail, r, o.x(), o.y() + m_cardY, inner, r - m_begin[size_t(inner)] + 1);
        m_cardY += dh;
    }

    // A card begins with its frame and the group's header.
    void startCard(int row) {
        m_cardY = 0;
        frameCell();
        if (m_cardHeader >= 0) {
            const QPointF o = cellOrigin(m_cell);
            add(m_cardHeader, row, o.x(), o.y(), m_report.cards.group);
            m_cardY = height(m_cardHeader);
        }
    }

    // A card ends with the group's footer, at the card's foot or below its last record.
    void closeCard(int lastRow) {
        if (m_cardFooter < 0)
            return;
        const QPointF origin = cellOrigin(m_cell);
        const double y = std::max(m_cardY, m_report.cards.height - height(m_cardFooter));
        add(m_cardFooter, lastRow, origin.x(), origin.y() + y, m_report.cards.group);
    }

    // The report footer below the last row of cards, or on a page of its own.
    void cardsReportFooter(bool anyCard) {
        const int rf = m_reportFooter;
        if (rf < 0)
            return;
        const auto& c = m_report.cards;
        const double y = anyCard ? cellOrigin(m_cell).y() + c.height + c.gapY : m_cardsTop;
        if (y + height(rf) > m_bodyBottom + 0.001) {
            finishPage(m_lastRow);
            openCardPage(m_lastRow);
            add(rf, m_lastRow, m_report.marginLeft, m_cardsTop, -1);
        } else {
            add(rf, m_lastRow, m_report.marginLeft, y, -1);
        }
    }

    // A report without records says so below its headers.
    // With the "nodata" band (letterhead, title and the choice made) above it.
    void noteIfEmpty() {
        if (has(0))
            return;
        if (m_noData >= 0) {
            add(m_noData, -1, m_report.marginLeft, m_y, -1);
            m_y += height(m_noData);
        }
        m_page.emptyNoteY = m_y + 4;
        m_y += 12;
    }

    Document& m_doc;
    const Report& m_report;
    RowSource* m_source;
    bool m_sourceEnded = false;
    Done m_done;
    enum class State { Before, Records, Done } m_state = State::Before;
    int m_next = 0; // the record laid out next
    Page m_page;    // the page being laid out
    int m_pages = 0;
    bool m_keyed = false; // whether m_page holds a record yet
    std::vector<int> m_pageKeys;
    bool m_anyCard = false;
    int m_levels;
    // The bands as the reader indexed them (Report::BandIndex).
    const int m_pageHeader, m_pageFooter, m_detail, m_reportHeader, m_reportFooter, m_noData;
    const std::vector<int>&m_headers, &m_footers;
    const std::vector<int>& m_pageEnds; // per level: the footer repeated on each page, or -1
    std::vector<int> m_begin, m_end;
    double m_bodyBottom = 0;
    double m_y = 0;
    int m_bodyItems = 0;
    int m_repeatedOnPage = 0;
    int m_headersPlacedFor = -1;
    int m_lastRow = -1;
    // The card layout: the current cell of the page, the top of the page's
    // first row of cards, the height used in the current card (mm), and the
    // card group's header and footer bands.
    int m_cell = 0;
    double m_cardsTop = 0;
    double m_cardY = 0;
    int m_cardHeader = -1, m_cardFooter = -1;
};

} // namespace

bool sameGroupValue(const QVariant& a, const QVariant& b) {
    if (isNumber(a) && isNumber(b))
        return a.toDouble() == b.toDouble();
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
}

namespace {
// Per group level, the first record of each record's group value.
std::vector<std::vector<int>> groupBegins(const Document& doc) {
    const int levels = int(doc.report.groups.size());
    const int rowCount = doc.rows.count();
    std::vector<std::vector<int>> begins(size_t(levels), std::vector<int>(size_t(rowCount), 0));
    for (int r = 1; r < rowCount; ++r) {
        bool changed = false;
        for (int k = 0; k < levels; ++k) {
            const int f = doc.report.groups[size_t(k)].field;
            changed = changed || !sameGroupValue(doc.rows.at(r - 1, f), doc.rows.at(r, f));
            begins[size_t(k)][size_t(r)] = changed ? r : begins[size_t(k)][size_t(r - 1)];
        }
    }
    return begins;
}

// Per page, the first record placed on it, or -1.
std::vector<int> firstRows(const Document& doc) {
    std::vector<int> firstRow(doc.pages.size(), -1);
    for (size_t p = 0; p < doc.pages.size(); ++p)
        for (const Placement& at : doc.pages[p].items)
            if (at.row >= 0) {
                firstRow[p] = at.row;
                break;
            }
    return firstRow;
}

// Numbers each page within the value of every group, by the page's first
// record: a document per student says "Halaman 1 dari 1" for each student.
void numberPagesInGroups(Document& doc) {
    const int levels = int(doc.report.groups.size());
    const auto begins = groupBegins(doc);
    const auto firstRow = firstRows(doc);
    for (auto& page : doc.pages) {
        page.groupPage.assign(size_t(levels), 1);
        page.groupPages.assign(size_t(levels), 1);
    }
    for (int k = 0; k < levels; ++k) {
        size_t p = 0;
        while (p < doc.pages.size()) {
            const int value = firstRow[p] >= 0 ? begins[size_t(k)][size_t(firstRow[p])] : -1;
            size_t q = p + 1;
            while (q < doc.pages.size() &&
                   (firstRow[q] >= 0 ? begins[size_t(k)][size_t(firstRow[q])] : -1) == value)
                ++q;
            for (size_t i = p; i < q; ++i) {
                doc.pages[i].groupPage[size_t(k)] = int(i - p) + 1;
                doc.pages[i].groupPages[size_t(k)] = int(q - p);
            }
            p = q;
        }
    }
}
} // namespace

void layoutDocument(Document& doc) {
    doc.pages.clear();
    Layouter layouter(doc, nullptr, [&doc](Page&& page, const std::vector<int>&) {
        doc.pages.push_back(std::move(page));
    });
    while (layouter.step()) {
    }
    numberPagesInGroups(doc);
    for (size_t p = 0; p < doc.pages.size(); ++p) {
        doc.pages[p].number = int(p) + 1;
        doc.pages[p].total = int(doc.pages.size());
    }
}

namespace {

using K = Template::Part::Kind;

bool isAggregate(K kind) {
    switch (kind) {
    case K::Literal:
    case K::Field:
    case K::Page:
    case K::Pages:
    case K::Date:
    case K::Title:
    case K::RecordNumber:
    case K::Letterhead:
    case K::GradePoints:
    case K::If:
        return false;
    default:
        return true;
    }
}

// What a report's pages wait for before they are handed on, read from the
// templates of its bands.
struct Waits {
    bool forEnd = false;     // the document's page count, or a total of the report on every page
    int forGroups = -1;      // the deepest group level whose page count is shown
    bool allRecords = false; // a total of the report reads every record's value
};

Waits waitsOf(const Report& report) {
    Waits w;
    const int levels = int(report.groups.size());
    auto levelOf = [&](int field) {
        for (int k = 0; k < levels; ++k)
            if (report.groups[size_t(k)].field == field)
                return k;
        return -1;
    };
    for (const Band& band : report.bands) {
        // The records a band's totals run over: its group's, or the report's.
        const bool grouped = band.kind == Band::Kind::GroupHeader ||
                             band.kind == Band::Kind::GroupFooter ||
                             (band.kind == Band::Kind::Detail && levels > 0);
        std::function<void(const Template&)> consider = [&](const Template& text) {
            for (const Template::Part& p : text.parts) {
                if (p.then)
                    consider(*p.then); // what the text of if() or any() shows
                if (p.kind == K::Pages) {
                    const int level = p.field >= 0 ? levelOf(p.field) : -1;
                    if (level < 0)
                        w.forEnd = true;
                    else
                        w.forGroups = std::max(w.forGroups, level);
                } else if (isAggregate(p.kind) && !grouped) {
                    // The report's footer comes last, when every record is read.
                    if (band.kind != Band::Kind::ReportFooter)
                        w.forEnd = true;
                    if (p.kind != K::Count)
                        w.allRecords = true;
                }
            }
        };
        for (const Element& e : band.elements) {
            if (e.kind == Element::Kind::Text || e.kind == Element::Kind::QrCode)
                consider(e.text);
            else if (e.kind == Element::Kind::TableRow)
                for (const Column& c : report.columns)
                    consider(c.content);
        }
    }
    return w;
}

// Numbers the pages as they come and hands each on once the numbers it
// shows are known: within each group value by the page's first record, as
// numberPagesInGroups() does for a whole document.
class Numbering {
public:
    Numbering(const Report& report, PageFlow::Sink sink)
        : m_waits(waitsOf(report)), m_levels(int(report.groups.size())), m_sink(std::move(sink)),
          m_key(size_t(m_levels), -1), m_runStart(size_t(m_levels), 0) {}

    void add(Page&& page, const std::vector<int>& keys) {
        const int index = m_count++;
        page.number = index + 1;
        page.groupPage.assign(size_t(m_levels), 1);
        page.groupPages.assign(size_t(m_levels), 1);
        for (int k = 0; k < m_levels; ++k) {
            if (index > 0 && keys[size_t(k)] != m_key[size_t(k)]) {
                closeRun(k, index);
                m_runStart[size_t(k)] = index;
            }
            page.groupPage[size_t(k)] = index - m_runStart[size_t(k)] + 1;
            page.groupPages[size_t(k)] = page.groupPage[size_t(k)];
        }
        m_key = keys;
        m_held.push_back(std::move(page));
        handSettled();
    }

    void finish() {
        for (int k = 0; k < m_levels; ++k)
            closeRun(k, m_count);
        for (Page& page : m_held)
            page.total = m_count;
        m_waits.forEnd = false;
        m_waits.forGroups = -1;
        handSettled();
    }

    bool readsAllRecords() const { return m_waits.allRecords; }

    // The first record the pages held read.
    int firstNeeded() const {
        int first = INT_MAX;
        for (const Page& page : m_held)
            first = std::min(first, firstOf(page));
        return first;
    }

private:
    // The pages of group level k from its run's start up to `end` are all.
    void closeRun(int k, int end) {
        const int start = m_runStart[size_t(k)];
        for (int i = std::max(start, m_firstHeld); i < end; ++i)
            m_held[size_t(i - m_firstHeld)].groupPages[size_t(k)] = end - start;
    }

    void handSettled() {
        while (!m_held.empty() && !m_waits.forEnd) {
            for (int k = 0; k <= m_waits.forGroups; ++k)
                if (m_runStart[size_t(k)] <= m_firstHeld)
                    return; // its group goes on
            m_sink(std::move(m_held.front()));
            m_held.pop_front();
            ++m_firstHeld;
        }
    }

    Waits m_waits;
    int m_levels;
    PageFlow::Sink m_sink;
    std::deque<Page> m_held; // the pages waiting for their numbers
    int m_firstHeld = 0;     // the number of pages handed on
    int m_count = 0;
    std::vector<int> m_key;      // per level: the group of the last page
    std::vector<int> m_runStart; // per level: the first page of the last page's group
};

} // namespace

struct PageFlow::State {
    State(Document& doc, RowSource* source, Sink sink)
        : numbering(doc.report, std::move(sink)),
          layouter(doc, source, [this](Page&& page, const std::vector<int>& keys) {
              numbering.add(std::move(page), keys);
          }) {}
    Numbering numbering;
    Layouter layouter;
};

PageFlow::PageFlow(Document& doc, RowSource* source, Sink sink)
    : d(std::make_unique<State>(doc, source, std::move(sink))) {}

PageFlow::~PageFlow() = default;

bool PageFlow::step() {
    if (d->layouter.done())
        return false;
    if (d->layouter.step())
        return true;
    d->numbering.finish();
    return false;
}

bool PageFlow::done() const {
    return d->layouter.done();
}

int PageFlow::firstNeeded() const {
    if (d->numbering.readsAllRecords())
        return 0;
    return std::min(d->layouter.firstNeeded(), d->numbering.firstNeeded());
}

} // namespace tovarin::printing
