#include "Export.h"

#include "Verification.h"

#include "Render.h"
#include "ReportError.h"
#include "sheets/Csv.h"

#include <QSet>

#include <algorithm>
#include <map>

namespace tovarin::printing {

namespace {

using sheets::Cell;
using sheets::Row;
using K = Template::Part::Kind;

bool isNumericValue(const QVariant& v) {
    const int t = v.typeId();
    return t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::Double;
}

bool isNumericPart(const Template::Part& p, const Document& doc, const Placement& at) {
    switch (p.kind) {
    case K::Count:
    case K::Sum:
    case K::Average:
    case K::Minimum:
    case K::Maximum:
    case K::GradePointAverage:
    case K::TotalGradePoints:
    case K::GradePoints:
    case K::RecordNumber:
        return true;
    case K::Field:
        return at.row >= 0 && isNumericValue(doc.rows.at(at.row, p.field));
    default:
        return false;
    }
}

// The value of one part as a cell: a number where the report shows one.
Cell partCell(const Template::Part& p, const Document& doc, const Placement& at, int page) {
    Template one;
    one.parts.push_back(p);
    const QString shown = evaluate(one, doc, at, page);
    if (shown.isEmpty())
        return Cell::empty();
    if (p.kind == K::Field && p.decimals < 0)
        return Cell::ofNumber(doc.rows.at(at.row, p.field).toDouble());
    bool ok = false;
    QString plain = shown;
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    const double d = plain.toDouble(&ok);
    if (!ok)
        return Cell::ofText(shown);
    const qsizetype comma = shown.indexOf(QLatin1Char(','));
    return Cell::ofNumber(d, comma < 0 ? 0 : int(shown.size() - comma - 1));
}

// A text element as cells: without a number one text; with numbers the
// labels and the numbers in turn ("Jumlah mahasiswa:", 32).
void textCells(const Template& text, const Document& doc, const Placement& at, int page, Row& row) {
    const bool numeric = std::any_of(text.parts.begin(), text.parts.end(),
                                     [&](const auto& p) { return isNumericPart(p, doc, at); });
    auto addText = [&row](QString s) {
        s = s.trimmed();
        if (s.startsWith(QLatin1Char(':')))
            s = s.mid(1).trimmed();
        // Signature lines and rules carry nothing to a spreadsheet.
        const bool filler = std::all_of(s.begin(), s.end(), [](QChar c) {
            return c == QLatin1Char('.') || c == QLatin1Char('(') || c == QLatin1Char(')') ||
                   c == QLatin1Char('_') || c == QLatin1Char('-') || c.isSpace();
        });
        if (!filler)
            row.push_back(Cell::ofText(s));
    };
    if (!numeric) {
        addText(evaluate(text, doc, at, page));
        return;
    }
    QString pending;
    for (const Template::Part& p : text.parts) {
        if (isNumericPart(p, doc, at)) {
            addText(pending);
            pending.clear();
            row.push_back(partCell(p, doc, at, page));
        } else {
            Template one;
            one.parts.push_back(p);
            pending += evaluate(one, doc, at, page);
        }
    }
    addText(pending);
}

// A text that only the letterhead fills ("{kop.nama}", "{kop.alamat} -
// {kop.kota}"): the letterhead of a card.
bool isLetterheadText(const Template& text) {
    bool any = false;
    for (const Template::Part& p : text.parts) {
        if (p.kind == K::Letterhead)
            any = true;
        else if (p.kind != K::Literal)
            return false;
    }
    return any;
}

// Whether the text is the same on every record: written text, the
// letterhead, the title, the print date.
bool isFixedText(const Template& text) {
    return std::all_of(text.parts.begin(), text.parts.end(), [](const Template::Part& p) {
        return p.kind == K::Literal || p.kind == K::Letterhead || p.kind == K::Title ||
               p.kind == K::Date;
    });
}

bool inside(const Element& e, const Element& box) {
    return e.x >= box.x - 0.001 && e.y >= box.y - 0.001 && e.x + e.w <= box.x + box.w + 0.001 &&
           e.y + e.h <= box.y + box.h + 0.001;
}

// A fixed text alone in a box of its band marks what is filled in by hand
// ("Foto 2x3" in the photo's box): nothing of the data.
bool isPlaceholder(const Band& band, const Element& e) {
    if (!isFixedText(e.text))
        return false;
    for (const Element& box : band.elements) {
        if (box.kind != Element::Kind::Box || !inside(e, box))
            continue;
        const bool alone =
            std::none_of(band.elements.begin(), band.elements.end(), [&](const Element& other) {
                return &other != &e && other.kind == Element::Kind::Text && inside(other, box);
            });
        if (alone)
            return true;
    }
    return false;
}

Cell columnCell(const Column& c, const Document& doc, const Placement& at, int page) {
    if (c.content.parts.size() == 1 && isNumericPart(c.content.parts[0], doc, at))
        return partCell(c.content.parts[0], doc, at, page);
    const QString shown = evaluate(c.content, doc, at, page);
    return shown.isEmpty() ? Cell::empty() : Cell::ofText(shown);
}

class SheetWriter {
public:
    explicit SheetWriter(const Document& doc) : m_doc(doc) {
        m_sheet.name = doc.report.title;
        // Printed from a spreadsheet program as the page prints: its paper
        // and orientation, one page wide, the table's captions atop each page.
        const QSizeF mm = doc.report.pageSize.size(QPageSize::Millimeter);
        if (doc.report.pageSize.id() == QPageSize::A4)
            m_sheet.print.paper = sheets::PrintSetup::Paper::A4;
        else if (std::abs(mm.width() - 215) < 2 && std::abs(mm.height() - 330) < 2)
            m_sheet.print.paper = sheets::PrintSetup::Paper::F4;
        m_sheet.print.landscape = doc.report.orientation == QPageLayout::Landscape;
        m_sheet.print.fitToWidth = true;
    }

    sheets::Sheet run() {
        for (int page = 0; page < int(m_doc.pages.size()); ++page) {
            const Page& p = m_doc.pages[size_t(page)];
            for (const Placement& at : p.items)
                placement(at, page);
            if (p.emptyNoteY >= 0)
                m_sheet.rows.push_back({Cell::ofText(QString::fromUtf8(emptyReportNote))});
        }
        return std::move(m_sheet);
    }

private:
    void placement(const Placement& at, int page) {
        const Band& band = m_doc.report.bands[size_t(at.band)];
        if (leftOut(band, at, page))
            return;
        if (band.kind == Band::Kind::Detail && m_captionsPending && m_newGroup)
            captions();
        if (band.kind == Band::Kind::GroupHeader)
            m_newGroup = true;
        if (band.kind == Band::Kind::Detail)
            m_newGroup = false, m_captionsPending = false;
        elements(band, at, page);
    }

    // Whether the sheet leaves this placement out, as a page footer or a
    // heading that a page repeats; notes the captions a page header brings again.
    bool leftOut(const Band& band, const Placement& at, int page) {
        switch (band.kind) {
        case Band::Kind::PageFooter:
            return true;
        case Band::Kind::PageHeader:
            // The heading once; a caption row of the page header comes again
            // under each new group.
            if (page > 0) {
                m_captionsPending = hasTable(band, Element::Kind::TableHeader);
                return true;
            }
            return false;
        case Band::Kind::GroupFooter:
            // A footer that each page of the group repeats: once, at the
            // group's end.
            return band.repeat && at.row != at.end - 1;
        case Band::Kind::GroupHeader: {
            const auto key = std::make_pair(at.band, at.begin);
            if (m_headersDone.contains(key))
                return true; // the header repeated on a following page
            m_headersDone.insert(key);
            return false;
        }
        default:
            return false;
        }
    }

    // A lone number standing under a table column (a column's total) goes
    // into that column's cell, as the page shows it.
    void underItsColumn(const Element& e, const Placement& at, Row& line) const {
        if (e.text.parts.size() != 1 || !isNumericPart(e.text.parts[0], m_doc, at))
            return;
        const double middle = e.x + e.w / 2;
        double x = m_doc.report.columnsX;
        for (size_t c = 0; c < m_doc.report.columns.size(); ++c) {
            const double right = x + m_doc.report.columns[c].width;
            if (middle >= x && middle < right) {
                while (line.size() < c)
                    line.push_back(Cell::empty());
                return;
            }
            x = right;
        }
    }

    static bool hasTable(const Band& band, Element::Kind kind) {
        return std::any_of(band.elements.begin(), band.elements.end(),
                           [kind](const Element& e) { return e.kind == kind; });
    }

    void captions() {
        Row row;
        for (const Column& c : m_doc.report.columns)
            row.push_back(Cell::ofText(c.caption, true));
        if (m_sheet.print.headerRow < 0)
            m_sheet.print.headerRow = int(m_sheet.rows.size());
        m_sheet.rows.push_back(std::move(row));
        m_captionsPending = false;
    }

    // The letterhead heads the sheet once, also where the page repeats it for
    // each student.
    void letterhead() {
        if (m_letterheadDone)
            return;
        m_letterheadDone = true;
        const Letterhead& k = m_doc.letterhead;
        auto add = [this](const QString& s, bool bold) {
            if (!s.trimmed().isEmpty())
                m_sheet.rows.push_back({Cell::ofText(s, bold)});
        };
        add(k.value(QStringLiteral("nama")), true);
        QStringList second;
        for (const char* key : {"alamat", "kota"})
            if (!k.value(QLatin1String(key)).isEmpty())
                second << k.value(QLatin1String(key));
        add(second.join(QStringLiteral(" - ")), false);
        QStringList third;
        if (!k.value(QStringLiteral("telepon")).isEmpty())
            third << QStringLiteral("Telp. ") + k.value(QStringLiteral("telepon"));
        if (!k.value(QStringLiteral("email")).isEmpty())
            third << QStringLiteral("Email: ") + k.value(QStringLiteral("email"));
        add(third.join(QStringLiteral("  ")), false);
    }

    // The texts of one line of a band, gathered into one row.
    struct TextLine {
        Row cells;
        double y = -1000;
        bool fixed = true; // nothing but fixed texts
    };

    static std::vector<const Element*> readingOrder(const Band& band) {
        std::vector<const Element*> order;
        for (const Element& e : band.elements)
            order.push_back(&e);
        std::stable_sort(order.begin(), order.end(), [](const Element* a, const Element* b) {
            if (std::abs(a->y - b->y) >= 1.0)
                return a->y < b->y;
            return a->x < b->x;
        });
        return order;
    }

    // The band's elements from the top: texts on one line become one row,
    // left to right; the table's captions and values rows of their own.
    void elements(const Band& band, const Placement& at, int page) {
        // On cards, the texts that every card repeats (the letterhead, the
        // card's title and labels without a value) are written once.
        const bool card = m_doc.report.cards.across > 0 && (band.kind == Band::Kind::Detail ||
                                                            band.kind == Band::Kind::GroupHeader ||
                                                            band.kind == Band::Kind::GroupFooter);
        TextLine line;
        for (const Element* e : readingOrder(band)) {
            switch (e->kind) {
            case Element::Kind::Text:
                text(band, *e, at, page, card, line);
                break;
            case Element::Kind::Letterhead:
                flush(line, at, card);
                letterhead();
                break;
            case Element::Kind::TableHeader:
                flush(line, at, card);
                captions();
                break;
            case Element::Kind::TableRow:
                flush(line, at, card);
                tableRow(at, page);
                break;
            case Element::Kind::Line:
            case Element::Kind::Box:
            case Element::Kind::QrCode:
                break;
            }
        }
        flush(line, at, card);
    }

    // A text element into the line it stands on.
    void text(const Band& band, const Element& e, const Placement& at, int page, bool card,
              TextLine& line) {
        if (card && isLetterheadText(e.text)) {
            flush(line, at, card);
            letterhead();
            return;
        }
        // A spreadsheet is no printed copy: it carries no verification code.
        if (isPlaceholder(band, e) || hasVerification(e.text))
            return;
        if (std::abs(e.y - line.y) >= 1.0)
            flush(line, at, card);
        line.y = e.y;
        line.fixed = line.fixed && isFixedText(e.text);
        underItsColumn(e, at, line.cells);
        textCells(e.text, m_doc, at, page, line.cells);
    }

    // The line's cells as a row of the sheet; on cards, a line of fixed texts once.
    void flush(TextLine& line, const Placement& at, bool card) {
        bool repeated = false;
        if (card && line.fixed) {
            const auto key = std::make_pair(at.band, int(line.y * 10));
            repeated = m_fixedCardLines.contains(key);
            m_fixedCardLines.insert(key);
        }
        if (!line.cells.empty() && !repeated)
            m_sheet.rows.push_back(std::move(line.cells));
        line.cells.clear();
        line.fixed = true;
    }

    // A record's cells under the table's columns.
    void tableRow(const Placement& at, int page) {
        if (at.row < 0)
            return;
        Row row;
        for (const Column& c : m_doc.report.columns)
            row.push_back(columnCell(c, m_doc, at, page));
        m_sheet.rows.push_back(std::move(row));
    }

    const Document& m_doc;
    sheets::Sheet m_sheet;
    QSet<std::pair<int, int>> m_headersDone;
    QSet<std::pair<int, int>> m_fixedCardLines; // (band, line's y in 0.1 mm)
    bool m_captionsPending = false;
    bool m_letterheadDone = false;
    bool m_newGroup = false;
};

} // namespace

sheets::Sheet documentSheet(const Document& doc) {
    return SheetWriter(doc).run();
}

void writeXlsx(const Document& doc, const QString& path) {
    try {
        sheets::writeXlsx({documentSheet(doc)}, path);
    } catch (const sheets::SheetError& e) {
        throw ReportError(
            ReportError::Kind::MissingFile,
            QStringLiteral("Berkas Excel tidak dapat ditulis:\r%1\r%2").arg(path, e.why()));
    }
}

void writeCsv(const Document& doc, const QString& path) {
    try {
        sheets::writeCsv({documentSheet(doc)}, path);
    } catch (const sheets::SheetError& e) {
        throw ReportError(
            ReportError::Kind::MissingFile,
            QStringLiteral("Berkas CSV tidak dapat ditulis:\r%1\r%2").arg(path, e.why()));
    }
}

} // namespace tovarin::printing
