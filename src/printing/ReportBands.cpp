// The blocks of a report file: the table columns, the bands and the
// elements drawn in a band.

#include "ReportReader.h"

namespace tovarin::printing::reportfile {

// Lines up to "end"; each is handed to `onLine`.
template <typename F> void Reader::block(const QString& what, F&& onLine) {
    // Kept because reading on moves m_line to the end of the file; a missing "end" is reported at
    // the line that opened the block.
    const int startLine = m_line;
    while (nextLine()) {
        if (isWord(peek(), "end")) {
            ++m_pos;
            expectEnd();
            return;
        }
        // The handler must use up its whole line, as column() and element() do by closing with
        // expectEnd().
        onLine();
    }
    m_line = startLine;
    fail(QStringLiteral("%1 tanpa end").arg(what));
}

// Only looks at the word: the caller moves past it when `matched` is true. The Left returned for
// any other word has no meaning.
Align Reader::alignment(const Token& t, bool& matched) {
    matched = true;
    if (isWord(t, "left"))
        return Align::Left;
    if (isWord(t, "center"))
        return Align::Center;
    if (isWord(t, "right"))
        return Align::Right;
    matched = false;
    return Align::Left;
}

// columns [at x] [nogrid] [fill grey], its column lines, end
void Reader::columnsBlock() {
    // Noted before the block is read, since each column line moves m_line on.
    m_columnsLine = m_line;
    // A block without columns is refused below, so a filled list is sure proof of an earlier
    // block.
    if (!m_report.columns.empty())
        fail(QStringLiteral("columns sudah ditentukan"));
    // The options may come in any order; one given twice takes the later value.
    while (!atEnd()) {
        if (takeWord("at"))
            m_report.columnsX = number(QStringLiteral("posisi kolom"));
        else if (takeWord("nogrid"))
            m_report.columnsGrid = false;
        else if (takeWord("fill"))
            m_report.columnsFill = integer(QStringLiteral("warna abu-abu"), 0, 100);
        else
            fail(QStringLiteral("kata tidak dikenal: %1").arg(peek().text));
    }
    block(QStringLiteral("columns"), [&] { m_report.columns.push_back(column()); });
    if (m_report.columns.empty())
        fail(QStringLiteral("columns tanpa column"));
}

// column width "caption" "content" [left|center|right]
Column Reader::column() {
    if (!takeWord("column"))
        fail(QStringLiteral("column atau end diharapkan, bukan: %1").arg(peek().text));
    Column c;
    c.line = m_line;
    c.width = number(QStringLiteral("lebar kolom"));
    c.caption = quoted(QStringLiteral("judul kolom"));
    // Only the content is parsed as a template; braces or fields in a caption would stay plain
    // text.
    c.content = parseTemplate(quoted(QStringLiteral("isi kolom")));
    if (!atEnd()) {
        bool matched = false;
        // Without an alignment word the column keeps the default of its type.
        c.align = alignment(peek(), matched);
        if (!matched)
            fail(QStringLiteral("left, center atau right diharapkan, bukan: %1").arg(peek().text));
        ++m_pos;
    }
    expectEnd();
    return c;
}

// band kind [Table.Field] height [repeat] [keep n], its elements, end
void Reader::bandBlock() {
    // The kind and height are read before the elements, which are checked against the height. The
    // options have a fixed order, "repeat" before "keep"; the other way round, expectEnd() meets
    // the leftover word.
    Band band;
    band.line = m_line;
    band.kind = bandKind();
    std::optional<FieldRef> groupRef;
    if (band.kind == Band::Kind::GroupHeader || band.kind == Band::Kind::GroupFooter)
        groupRef = fieldRef(word(QStringLiteral("field grup")));
    band.height = number(QStringLiteral("tinggi band"));
    if (takeWord("repeat")) {
        if (band.kind != Band::Kind::GroupHeader && band.kind != Band::Kind::GroupFooter)
            fail(QStringLiteral("repeat hanya untuk groupheader dan groupfooter"));
        band.repeat = true;
    }
    if (takeWord("keep")) {
        if (band.kind != Band::Kind::GroupFooter && band.kind != Band::Kind::ReportFooter)
            fail(QStringLiteral("keep hanya untuk groupfooter dan reportfooter"));
        band.keep = integer(QStringLiteral("jumlah baris yang menyertai"), 1, 100);
    }
    expectEnd();
    block(QStringLiteral("band"), [&] { band.elements.push_back(element(band)); });
    // Every band adds one entry, empty when it has no group, so that an index into m_bandGroups is
    // the same as into m_report.bands. The two must be extended together.
    m_bandGroups.push_back(groupRef);
    m_report.bands.push_back(std::move(band));
}

// The next word as the kind of a band.
Band::Kind Reader::bandKind() {
    // A new kind needs a row here and its name in the message below, which is written out by hand.
    // Letter case does not matter.
    static const std::pair<const char*, Band::Kind> kinds[] = {
        {"reportheader", Band::Kind::ReportHeader}, {"pageheader", Band::Kind::PageHeader},
        {"groupheader", Band::Kind::GroupHeader},   {"detail", Band::Kind::Detail},
        {"groupfooter", Band::Kind::GroupFooter},   {"pagefooter", Band::Kind::PageFooter},
        {"reportfooter", Band::Kind::ReportFooter}, {"nodata", Band::Kind::NoData},
    };
    const QString kindWord = word(QStringLiteral("jenis band"));
    for (const auto& [name, kind] : kinds)
        if (kindWord.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return kind;
    fail(QStringLiteral("jenis band tidak dikenal: %1 (yang ada: reportheader, pageheader, "
                        "groupheader, detail, groupfooter, pagefooter, reportfooter, nodata)")
             .arg(kindWord));
}

void Reader::checkInside(const Band& band, double bottom) const {
    // The small allowance takes up the rounding of decimal fractions: y 0.1 plus height 0.2 is
    // slightly more than 0.3 in binary, yet fits a band of 0.3 mm. Only the lower edge is checked,
    // not the width.
    if (bottom > band.height + 0.001)
        fail(QStringLiteral("elemen melewati tinggi band (%1 mm)").arg(band.height));
}

// "x y lebar tinggi" of a text, box or letterhead.
void Reader::placement(Element& e) {
    e.x = number(QStringLiteral("x"));
    e.y = number(QStringLiteral("y"));
    e.w = number(QStringLiteral("lebar"));
    e.h = number(QStringLiteral("tinggi"));
}

// One line of a band: text, line, box, letterhead or table.
Element Reader::element(const Band& band) {
    // Each kind reads its own words and then checks its lower edge, which needs the position
    // already read. What a kind leaves unread is caught by the common expectEnd() at the end.
    Element e;
    e.line = m_line;
    const QString kind = word(QStringLiteral("elemen")).toLower();
    if (kind == QLatin1String("text")) {
        textElement(e);
        checkInside(band, e.y + e.h);
    } else if (kind == QLatin1String("line")) {
        lineElement(e);
        // e.h holds y2 here, so the lower edge is the larger of the two ends: a line from y 2 to y
        // 5 reaches 5, not 7.
        checkInside(band, std::max(e.y, e.h));
    } else if (kind == QLatin1String("box")) {
        boxElement(e);
        checkInside(band, e.y + e.h);
    } else if (kind == QLatin1String("qr")) {
        qrElement(e);
        checkInside(band, e.y + e.h);
    } else if (kind == QLatin1String("letterhead")) {
        e.kind = Element::Kind::Letterhead;
        placement(e);
        m_report.usesLetterhead = true;
        checkInside(band, e.y + e.h);
    } else if (kind == QLatin1String("table")) {
        tableElement(e, band);
        checkInside(band, e.y + e.h);
        m_tableLines.push_back(m_line);
    } else {
        fail(QStringLiteral("elemen tidak dikenal: %1 (yang ada: text, line, box, qr, "
                            "letterhead, table)")
                 .arg(kind));
    }
    expectEnd();
    return e;
}

// text x y w h "text" [left|center|right] [bold] [italic] [underline] [wrap]
//      [border] [ifdata] [follows] [size points]
void Reader::textElement(Element& e) {
    e.kind = Element::Kind::Text;
    placement(e);
    e.text = parseTemplate(quoted(QStringLiteral("teks")));
    while (!atEnd()) {
        bool matched = false;
        // The alignment is tried first and consumes nothing when it does not match, so the same
        // word can then be tested as an option.
        const Align a = alignment(peek(), matched);
        if (matched) {
            e.align = a;
            ++m_pos;
        } else if (takeWord("bold")) {
            e.bold = true;
        } else if (takeWord("italic")) {
            e.italic = true;
        } else if (takeWord("underline")) {
            e.underline = true;
        } else if (takeWord("wrap")) {
            e.wrap = true;
        } else if (takeWord("border")) {
            e.border = true;
        } else if (takeWord("ifdata")) {
            e.ifData = true;
        } else if (takeWord("follows")) {
            e.follows = true;
        } else if (takeWord("size")) {
            e.size = number(QStringLiteral("ukuran huruf"), 72);
            // The same 4 pt is the limit below which drawing does not shrink a text.
            if (e.size < 4)
                fail(QStringLiteral("ukuran huruf paling kecil 4"));
        } else {
            fail(QStringLiteral("kata tidak dikenal: %1").arg(peek().text));
        }
    }
}

// line x1 y1 x2 y2 [width mm]
void Reader::lineElement(Element& e) {
    e.kind = Element::Kind::Line;
    e.x = number(QStringLiteral("x1"));
    e.y = number(QStringLiteral("y1"));
    e.w = number(QStringLiteral("x2"));
    e.h = number(QStringLiteral("y2"));
    if (takeWord("width"))
        e.pen = number(QStringLiteral("tebal garis"), 5);
}

// box x y w h [width mm] [fill grey]
void Reader::boxElement(Element& e) {
    e.kind = Element::Kind::Box;
    placement(e);
    // Both options may come in either order. A width of 0 leaves the outline out, while a fill of
    // 0 paints the box white.
    while (!atEnd()) {
        if (takeWord("width"))
            e.pen = number(QStringLiteral("tebal garis"), 5);
        else if (takeWord("fill"))
            e.fill = integer(QStringLiteral("warna abu-abu"), 0, 100);
        else
            fail(QStringLiteral("kata tidak dikenal: %1").arg(peek().text));
    }
}

// qr x y w h "text": a QR code of the text, as large a square as the box
// holds, its white margin inside the box.
void Reader::qrElement(Element& e) {
    e.kind = Element::Kind::QrCode;
    placement(e);
    // The shorter side counts, because the code is drawn as a square within the box.
    if (std::min(e.w, e.h) < minQrSize)
        fail(QStringLiteral("kode QR paling kecil %1 x %1 mm").arg(minQrSize));
    e.text = parseTemplate(quoted(QStringLiteral("teks")));
}

// table header|row [y h]: the columns' captions or a record's cells.
void Reader::tableElement(Element& e, const Band& band) {
    if (takeWord("header"))
        e.kind = Element::Kind::TableHeader;
    else if (takeWord("row"))
        e.kind = Element::Kind::TableRow;
    else
        fail(QStringLiteral("table header atau table row diharapkan"));
    // Without numbers the table takes the full height of its band. If given, y and height come as
    // a pair; there is no x or width, as those follow from the columns.
    e.y = 0;
    e.h = band.height;
    if (!atEnd()) {
        e.y = number(QStringLiteral("y"));
        e.h = number(QStringLiteral("tinggi"));
    }
}

} // namespace tovarin::printing::reportfile
