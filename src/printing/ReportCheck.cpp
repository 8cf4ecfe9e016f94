// The checks of a report file once every statement is read: what refers to
// what (groups, merged tables, page numbers per group, cards) and what cannot
// fit on the paper, each refused with the line that causes it.

#include "ReportReader.h"

namespace tovarin::printing::reportfile {

void Reader::finish() {
    m_line = lastLine();
    if (m_report.from.isEmpty())
        fail(QStringLiteral("data laporan belum ditentukan (perintah data)"));
    checkMerged();
    checkBands();
    checkPageGroups();
    checkVerification();
    if (!m_tableLines.empty() && m_report.columns.empty()) {
        m_line = m_tableLines.front();
        fail(QStringLiteral("table tanpa columns"));
    }
    if (m_report.cards.across > 0)
        checkCards();
    checkFits();
    indexBands();
}

// Where the layout finds each band, set once here; the layout checks none of
// them again. Without a detail band no record would be printed.
void Reader::indexBands() {
    auto& index = m_report.bandIndex;
    const auto find = [&](Band::Kind kind, int group = -1, int repeat = -1) {
        for (size_t i = 0; i < m_report.bands.size(); ++i) {
            const Band& b = m_report.bands[i];
            if (b.kind == kind && b.group == group && (repeat < 0 || int(b.repeat) == repeat))
                return int(i);
        }
        return -1;
    };
    index.reportHeader = find(Band::Kind::ReportHeader);
    index.pageHeader = find(Band::Kind::PageHeader);
    index.detail = find(Band::Kind::Detail);
    index.pageFooter = find(Band::Kind::PageFooter);
    index.reportFooter = find(Band::Kind::ReportFooter);
    index.noData = find(Band::Kind::NoData);
    for (int k = 0; k < int(m_report.groups.size()); ++k) {
        index.groupHeaders.push_back(find(Band::Kind::GroupHeader, k));
        index.groupFooters.push_back(find(Band::Kind::GroupFooter, k, 0));
        index.pageEnds.push_back(find(Band::Kind::GroupFooter, k, 1));
    }
    if (index.detail < 0) {
        m_line = lastLine();
        fail(QStringLiteral("band detail belum ditentukan (band detail TINGGI ... end: "
                            "dicetak untuk setiap record)"));
    }
}

// The line a fault of the whole file names: the last one (not the empty
// line after the file's last line end).
int Reader::lastLine() const {
    if (m_lines.size() > 1 && m_lines.last().trimmed().isEmpty())
        return int(m_lines.size()) - 1;
    return std::max(1, int(m_lines.size()));
}

// The group (index into Report::groups) of field `f`, or -1.
int Reader::groupOf(const FieldRef& f) const {
    for (size_t i = 0; i < m_report.groups.size(); ++i) {
        const FieldRef& g = m_report.fields[size_t(m_report.groups[i].field)];
        if (g.table.compare(f.table, Qt::CaseInsensitive) == 0 &&
            g.column.compare(f.column, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// Only joined tables are merged.
void Reader::checkMerged() {
    for (const QString& table : std::as_const(m_report.merged)) {
        bool joined = false;
        for (const auto& j : m_report.joins)
            joined = joined || j.table.compare(table, Qt::CaseInsensitive) == 0;
        if (!joined) {
            m_line = m_mergeLine;
            fail(QStringLiteral("merge hanya untuk tabel join: %1").arg(table));
        }
    }
}

// Gives each group band its group, and refuses a band written twice.
void Reader::checkBands() {
    for (size_t i = 0; i < m_report.bands.size(); ++i) {
        Band& b = m_report.bands[i];
        m_line = b.line;
        if (m_bandGroups[i]) {
            b.group = groupOf(*m_bandGroups[i]);
            if (b.group < 0)
                fail(QStringLiteral("grup tidak dikenal: %1 (tulis dulu: group %1)")
                         .arg(m_bandGroups[i]->written()));
        }
        // A group may have a footer and a footer repeated on each page.
        for (size_t j = 0; j < i; ++j)
            if (m_report.bands[j].kind == b.kind && m_report.bands[j].group == b.group &&
                (b.kind != Band::Kind::GroupFooter || m_report.bands[j].repeat == b.repeat))
                fail(QStringLiteral("band ganda"));
        if (b.kind == Band::Kind::GroupFooter && b.repeat && b.keep > 0)
            fail(QStringLiteral("keep tidak untuk groupfooter repeat"));
    }
}

// {page(F)} and {pages(F)} only for a field the report groups by.
// A printed copy's code belongs to one student's document: it stands in the
// footer that ends that group, when every record of the group is known.
void Reader::checkVerification() {
    using K = Template::Part::Kind;
    const auto fault = [&](const Template& text, const Band* band) -> const Template::Part* {
        for (const Template::Part& p : text.parts) {
            if (p.kind != K::VerificationCode && p.kind != K::VerificationAddress)
                continue;
            const int level = groupOf(m_report.fields[size_t(p.field)]);
            if (!band || band->kind != Band::Kind::GroupFooter || band->repeat || level < 0 ||
                band->group != level)
                return &p;
        }
        return nullptr;
    };
    const auto refuse = [&](const Template::Part& p, int line) {
        m_line = line;
        fail(QStringLiteral("kode verifikasi hanya di groupfooter grupnya sendiri: %1")
                 .arg(m_report.fields[size_t(p.field)].written()));
    };
    for (const Column& c : m_report.columns)
        if (const auto* p = fault(c.content, nullptr))
            refuse(*p, c.line);
    for (const Band& b : m_report.bands)
        for (const Element& e : b.elements)
            if (const auto* p = fault(e.text, &b))
                refuse(*p, e.line);
}

void Reader::checkPageGroups() {
    for (const auto& [field, line] : m_pageGroupLines) {
        bool isGroup = false;
        for (const auto& g : m_report.groups)
            isGroup = isGroup || g.field == field;
        if (!isGroup) {
            m_line = line;
            fail(QStringLiteral("halaman per grup hanya untuk field grup: %1 (tulis dulu: "
                                "group %1 newpage)")
                     .arg(m_report.fields[size_t(field)].written()));
        }
    }
}

// The card layout: its group, and the bands that go in a card.
void Reader::checkCards() {
    auto& c = m_report.cards;
    m_line = m_cardsLine;
    if (m_cardGroup) {
        c.group = groupOf(*m_cardGroup);
        if (c.group < 0)
            fail(QStringLiteral("grup tidak dikenal: %1").arg(m_cardGroup->written()));
        if (c.group != int(m_report.groups.size()) - 1)
            fail(QStringLiteral("kartu per grup hanya untuk grup terakhir"));
    }
    for (const Band& b : m_report.bands) {
        const bool inCard =
            b.kind == Band::Kind::Detail ||
            ((b.kind == Band::Kind::GroupHeader || b.kind == Band::Kind::GroupFooter) &&
             b.group == c.group && c.group >= 0);
        const bool allowed = inCard || b.kind == Band::Kind::PageHeader ||
                             b.kind == Band::Kind::NoData || b.kind == Band::Kind::PageFooter ||
                             b.kind == Band::Kind::ReportHeader ||
                             b.kind == Band::Kind::ReportFooter;
        m_line = b.line;
        if (!allowed)
            fail(QStringLiteral("dalam susunan kartu hanya grup kartu yang boleh "
                                "memiliki header dan footer"));
        if (b.kind == Band::Kind::GroupFooter && b.repeat)
            fail(QStringLiteral("groupfooter repeat tidak untuk susunan kartu"));
        if (inCard && b.height > c.height + 0.001)
            fail(QStringLiteral("band lebih tinggi dari kartu (%1 mm)").arg(c.height));
    }
}

// What cannot fit on the paper is refused here, with its line, rather
// than printed as blank or overflowing pages.
void Reader::checkFits() {
    checkPaper();
    checkBandFits();
    if (!m_report.columns.empty())
        checkColumnsFit();
    if (m_report.cards.across > 0)
        checkCardsFit();
}

double Reader::bandHeight(Band::Kind kind) const {
    const Band* b = m_report.band(kind);
    return b ? b->height : 0.0;
}

// The body of a page: between the page header and the page footer.
double Reader::bodyHeight() const {
    const Report& r = m_report;
    const double height = r.pageHeight() - r.marginTop - r.marginBottom;
    return height - (bandHeight(Band::Kind::PageHeader) + bandHeight(Band::Kind::PageFooter));
}

// The margins leave room on the paper.
void Reader::checkPaper() {
    const Report& r = m_report;
    m_line = m_marginsLine > 0 ? m_marginsLine : std::max(1, m_pageLine);
    if (r.pageWidth() - r.marginLeft - r.marginRight < 10)
        fail(QStringLiteral("margin kiri dan kanan (%1 mm) tidak menyisakan lebar di kertas "
                            "%2 mm")
                 .arg(r.marginLeft + r.marginRight)
                 .arg(r.pageWidth()));
    if (r.pageHeight() - r.marginTop - r.marginBottom < 10)
        fail(QStringLiteral("margin atas dan bawah (%1 mm) tidak menyisakan tinggi di kertas "
                            "%2 mm")
                 .arg(r.marginTop + r.marginBottom)
                 .arg(r.pageHeight()));
}

// Each band fits the page's body, and its elements the page's (or card's) width.
void Reader::checkBandFits() {
    const Report& r = m_report;
    const double width = r.pageWidth() - r.marginLeft - r.marginRight;
    const double height = r.pageHeight() - r.marginTop - r.marginBottom;
    const double frame = bandHeight(Band::Kind::PageHeader) + bandHeight(Band::Kind::PageFooter);
    const double body = bodyHeight();
    double repeated = 0;
    for (const Band& b : r.bands)
        if ((b.kind == Band::Kind::GroupHeader || b.kind == Band::Kind::GroupFooter) && b.repeat)
            repeated += b.height;
    const bool cards = r.cards.across > 0;
    for (const Band& b : r.bands) {
        m_line = b.line;
        if (b.kind == Band::Kind::PageHeader || b.kind == Band::Kind::PageFooter) {
            if (frame > height - 5)
                fail(QStringLiteral("header dan footer halaman (%1 mm) tidak muat di halaman "
                                    "(%2 mm)")
                         .arg(frame)
                         .arg(height));
            continue;
        }
        double need = b.height;
        if (!cards && b.kind == Band::Kind::Detail)
            need += repeated; // on a page of its own a record follows the repeated headers
        const bool inCard = cards && b.kind != Band::Kind::ReportHeader &&
                            b.kind != Band::Kind::ReportFooter && b.kind != Band::Kind::NoData;
        if (!inCard && need > body + 0.001)
            fail(QStringLiteral("band (%1 mm) tidak muat di halaman: tinggi yang tersedia "
                                "%2 mm")
                     .arg(need)
                     .arg(body));
        checkElementsFit(b, inCard ? r.cards.width : width, inCard);
    }
}

// The band's elements end within `limit` mm, the width of a card or of the page.
void Reader::checkElementsFit(const Band& b, double limit, bool inCard) {
    for (const Element& e : b.elements) {
        const double right =
            e.kind == Element::Kind::Line ? std::max(e.x, e.w)
            : (e.kind == Element::Kind::TableHeader || e.kind == Element::Kind::TableRow)
                ? 0
                : e.x + e.w;
        if (right > limit + 0.001) {
            m_line = e.line;
            fail(QStringLiteral("elemen melewati lebar %1 (%2 mm)")
                     .arg(inCard ? QStringLiteral("kartu") : QStringLiteral("halaman"))
                     .arg(limit));
        }
    }
}

// The table columns fit the page's (or card's) width.
void Reader::checkColumnsFit() {
    const Report& r = m_report;
    const bool cards = r.cards.across > 0;
    double total = r.columnsX;
    for (const Column& c : r.columns)
        total += c.width;
    const double limit = cards ? r.cards.width : r.pageWidth() - r.marginLeft - r.marginRight;
    m_line = m_columnsLine;
    if (total > limit + 0.001)
        fail(QStringLiteral("kolom-kolom (%1 mm) melewati lebar %2 (%3 mm)")
                 .arg(total)
                 .arg(cards ? QStringLiteral("kartu") : QStringLiteral("halaman"))
                 .arg(limit));
}

// The cards of a row fit the page's width, and a card its body.
void Reader::checkCardsFit() {
    const Report& r = m_report;
    const auto& c = r.cards;
    const double width = r.pageWidth() - r.marginLeft - r.marginRight;
    const double body = bodyHeight();
    m_line = m_cardsLine;
    const double across = c.across * c.width + (c.across - 1) * c.gapX;
    if (across > width + 0.001)
        fail(QStringLiteral("kartu-kartu (%1 mm) melewati lebar halaman (%2 mm)")
                 .arg(across)
                 .arg(width));
    const double reportHeader = bandHeight(Band::Kind::ReportHeader);
    if (c.height > body - reportHeader + 0.001)
        fail(QStringLiteral("kartu (%1 mm) tidak muat di halaman: tinggi yang tersedia "
                            "%2 mm")
                 .arg(c.height)
                 .arg(body - reportHeader));
}

} // namespace tovarin::printing::reportfile
