#include "ReportFile.h"

#include "ReportError.h"
#include "SchemaInfo.h"
#include "data/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QSizeF>

#include <optional>

namespace tovarin::printing {

namespace {

constexpr double maxLength = 2000; // mm; nothing of a report is longer

struct Token {
    QString text;
    bool quoted = false;
};

bool isWord(const Token& t, const char* word) {
    return !t.quoted && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Splits one line into words and "quoted texts" ("" inside a text is one
// quote). Outside quotes '#' begins a comment, commas separate like blanks
// and '=' is a word of its own.
std::vector<Token> tokenize(const QString& line, const QString& file, int lineNo) {
    std::vector<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        const QChar c = line[i];
        if (c.isSpace() || c == QLatin1Char(',')) {
            ++i;
        } else if (c == QLatin1Char('#')) {
            break;
        } else if (c == QLatin1Char('"')) {
            QString text;
            ++i;
            bool closed = false;
            while (i < n) {
                if (line[i] == QLatin1Char('"')) {
                    if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                        text += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                text += line[i++];
            }
            if (!closed)
                throw ReportFileError(file, lineNo, QStringLiteral("tanda petik \" tidak ditutup"));
            tokens.push_back({text, true});
        } else if (c == QLatin1Char('=')) {
            tokens.push_back({QStringLiteral("="), false});
            ++i;
        } else {
            const qsizetype start = i;
            while (i < n && !line[i].isSpace() && line[i] != QLatin1Char(',') &&
                   line[i] != QLatin1Char('#') && line[i] != QLatin1Char('"') &&
                   line[i] != QLatin1Char('='))
                ++i;
            tokens.push_back({line.mid(start, i - start), false});
        }
    }
    return tokens;
}

bool isName(const QString& s) {
    if (s.isEmpty() || !(s[0].isLetter() || s[0] == QLatin1Char('_')))
        return false;
    for (QChar c : s)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            return false;
    return true;
}

class Reader {
public:
    Reader(const QString& text, const QString& file) : m_file(file) {
        m_lines = text.split(QLatin1Char('\n'));
        m_report.file = file;
    }

    // Moves to the next line that holds a statement; false at the end of the file.
    bool nextLine() {
        while (m_at < m_lines.size()) {
            const int lineNo = int(m_at) + 1;
            auto tokens = tokenize(m_lines[m_at++], m_file, lineNo);
            if (tokens.empty())
                continue;
            m_line = lineNo;
            m_tokens = std::move(tokens);
            m_pos = 0;
            return true;
        }
        return false;
    }

    Report read() {
        while (nextLine()) {
            statement();
        }
        finish();
        return std::move(m_report);
    }

private:
    [[noreturn]] void fail(const QString& what) const {
        throw ReportFileError(m_file, m_line, what);
    }

    bool atEnd() const { return m_pos >= m_tokens.size(); }
    const Token& peek() const { return m_tokens[m_pos]; }
    Token take(const QString& expected) {
        if (atEnd())
            fail(QStringLiteral("%1 diharapkan di akhir baris").arg(expected));
        return m_tokens[m_pos++];
    }
    bool takeWord(const char* word) {
        if (!atEnd() && isWord(peek(), word)) {
            ++m_pos;
            return true;
        }
        return false;
    }
    void expectEnd() const {
        if (!atEnd())
            fail(QStringLiteral("kata berlebih: %1").arg(peek().text));
    }
    QString word(const QString& expected) {
        const Token t = take(expected);
        if (t.quoted)
            fail(QStringLiteral("%1 diharapkan, bukan teks \"%2\"").arg(expected, t.text));
        return t.text;
    }
    QString quoted(const QString& expected) {
        const Token t = take(expected);
        if (!t.quoted)
            fail(QStringLiteral("%1 dalam tanda petik \"...\" diharapkan, bukan: %2")
                     .arg(expected, t.text));
        return t.text;
    }
    double number(const QString& expected, double max = maxLength) {
        const Token t = take(expected);
        bool ok = false;
        const double v = t.quoted ? 0 : t.text.toDouble(&ok);
        if (!ok || !(v >= 0) || v > max)
            fail(QStringLiteral("%1: angka 0 sampai %2 diharapkan, bukan: %3")
                     .arg(expected)
                     .arg(max)
                     .arg(t.text));
        return v;
    }
    int integer(const QString& expected, int min, int max) {
        const Token t = take(expected);
        bool ok = false;
        const int v = t.quoted ? 0 : t.text.toInt(&ok);
        if (!ok || v < min || v > max)
            fail(QStringLiteral("%1: bilangan bulat %2 sampai %3 diharapkan, bukan: %4")
                     .arg(expected)
                     .arg(min)
                     .arg(max)
                     .arg(t.text));
        return v;
    }

    FieldRef fieldRef(const QString& text) const {
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        const QString table = dot < 0 ? QString() : text.left(dot).trimmed();
        const QString column = dot < 0 ? QString() : text.mid(dot + 1).trimmed();
        if (!isName(table) || !isName(column))
            fail(QStringLiteral("field harus ditulis Tabel.Field: %1").arg(text));
        return {table, column, m_line};
    }
    int addField(const FieldRef& f) {
        auto& fields = m_report.fields;
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].table.compare(f.table, Qt::CaseInsensitive) == 0 &&
                fields[i].column.compare(f.column, Qt::CaseInsensitive) == 0)
                return int(i);
        fields.push_back(f);
        return int(fields.size() - 1);
    }
    int field(const QString& expected) { return addField(fieldRef(word(expected))); }

    Template parseTemplate(const QString& text) {
        Template t;
        QString literal;
        auto flush = [&] {
            if (!literal.isEmpty()) {
                Template::Part part;
                part.text = literal;
                t.parts.push_back(std::move(part));
            }
            literal.clear();
        };
        qsizetype i = 0;
        while (i < text.size()) {
            const QChar c = text[i];
            if (c == QLatin1Char('{') && i + 1 < text.size() && text[i + 1] == QLatin1Char('{')) {
                literal += c;
                i += 2;
            } else if (c == QLatin1Char('}') && i + 1 < text.size() &&
                       text[i + 1] == QLatin1Char('}')) {
                literal += c;
                i += 2;
            } else if (c == QLatin1Char('{')) {
                const qsizetype close = text.indexOf(QLatin1Char('}'), i + 1);
                if (close < 0)
                    fail(QStringLiteral("kurung kurawal { tidak ditutup dalam: %1").arg(text));
                flush();
                t.parts.push_back(placeholder(text.mid(i + 1, close - i - 1).trimmed()));
                i = close + 1;
            } else if (c == QLatin1Char('}')) {
                fail(QStringLiteral("kurung kurawal } tanpa pasangan dalam: %1").arg(text));
            } else {
                literal += c;
                ++i;
            }
        }
        flush();
        return t;
    }

    Template::Part placeholder(QString inside) {
        using K = Template::Part::Kind;
        Template::Part part;
        // {Table.Field|-}, {avg(F)|-}: the text written where the field (or
        // the aggregate, over nothing to count) has no value.
        const qsizetype bar = inside.indexOf(QLatin1Char('|'));
        QString emptyText;
        if (bar >= 0) {
            emptyText = inside.mid(bar + 1).trimmed();
            inside = inside.left(bar).trimmed();
        }
        const qsizetype colon = inside.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) {
            bool ok = false;
            const int decimals = inside.mid(colon + 1).trimmed().toInt(&ok);
            if (!ok || decimals < 0 || decimals > 6)
                fail(QStringLiteral("jumlah desimal 0 sampai 6 diharapkan: {%1}").arg(inside));
            part.decimals = decimals;
            inside = inside.left(colon).trimmed();
        }
        static const std::pair<const char*, K> specials[] = {
            {"page", K::Page},   {"pages", K::Pages},        {"date", K::Date},
            {"title", K::Title}, {"recno", K::RecordNumber},
        };
        for (const auto& [name, kind] : specials)
            if (inside.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                part.kind = kind;
                return part;
            }
        if (inside.startsWith(QLatin1String("kop."), Qt::CaseInsensitive)) {
            const QString key = inside.mid(4).toLower();
            if (!letterheadKeys().contains(key))
                fail(QStringLiteral("isi kop tidak dikenal: {%1} (yang ada: %2)")
                         .arg(inside, letterheadKeys().join(QStringLiteral(", "))));
            part.kind = K::Letterhead;
            part.text = key;
            m_report.usesLetterhead = true;
            return part;
        }
        const qsizetype open = inside.indexOf(QLatin1Char('('));
        if (open > 0 && inside.endsWith(QLatin1Char(')'))) {
            const QString name = inside.left(open).trimmed().toLower();
            const QString argText = inside.mid(open + 1, inside.size() - open - 2).trimmed();
            // {page(F)}, {pages(F)}: numbered within the value of group F.
            if (name == QLatin1String("page") || name == QLatin1String("pages")) {
                part.kind = name == QLatin1String("page") ? K::Page : K::Pages;
                part.field = addField(fieldRef(argText));
                m_pageGroupLines.push_back({part.field, m_line});
                return part;
            }
            QStringList args;
            if (!argText.isEmpty())
                for (const QString& a : argText.split(QLatin1Char(',')))
                    args << a.trimmed();
            static const std::tuple<const char*, K, int> functions[] = {
                {"count", K::Count, 0},         {"sum", K::Sum, 1},
                {"avg", K::Average, 1},         {"min", K::Minimum, 1},
                {"max", K::Maximum, 1},         {"gpa", K::GradePointAverage, 2},
                {"points", K::GradePoints, -1}, {"totalpoints", K::TotalGradePoints, 2},
            };
            for (const auto& [fname, kind, arity] : functions) {
                if (name != QLatin1String(fname))
                    continue;
                // points() takes the grade and, for points times credits, the credits.
                const bool fits =
                    arity < 0 ? args.size() == 1 || args.size() == 2 : args.size() == arity;
                if (!fits)
                    fail(QStringLiteral("%1() memerlukan %2 field: {%3}")
                             .arg(name,
                                  arity < 0 ? QStringLiteral("1 atau 2") : QString::number(arity),
                                  inside));
                part.kind = kind;
                part.empty = emptyText;
                if (args.size() > 0)
                    part.field = addField(fieldRef(args[0]));
                if (args.size() > 1)
                    part.field2 = addField(fieldRef(args[1]));
                return part;
            }
            fail(QStringLiteral("fungsi tidak dikenal: {%1}").arg(inside));
        }
        if (inside.contains(QLatin1Char('.'))) {
            part.kind = K::Field;
            part.field = addField(fieldRef(inside));
            part.empty = emptyText;
            return part;
        }
        fail(QStringLiteral("isian tidak dikenal: {%1}").arg(inside));
    }

    void statement() {
        const Token first = take(QStringLiteral("perintah"));
        const QString cmd = first.text.toLower();
        if (first.quoted)
            fail(QStringLiteral("perintah diharapkan, bukan teks \"%1\"").arg(first.text));
        if (cmd == QLatin1String("title")) {
            m_report.title = quoted(QStringLiteral("judul"));
        } else if (cmd == QLatin1String("page")) {
            m_pageLine = m_line;
            pageStatement();
        } else if (cmd == QLatin1String("margins")) {
            m_marginsLine = m_line;
            const double a = number(QStringLiteral("margin"), 100);
            if (atEnd()) {
                m_report.marginTop = m_report.marginRight = m_report.marginBottom =
                    m_report.marginLeft = a;
            } else {
                m_report.marginTop = a;
                m_report.marginRight = number(QStringLiteral("margin kanan"), 100);
                m_report.marginBottom = number(QStringLiteral("margin bawah"), 100);
                m_report.marginLeft = number(QStringLiteral("margin kiri"), 100);
            }
        } else if (cmd == QLatin1String("font")) {
            m_report.fontFamily = quoted(QStringLiteral("nama huruf"));
            m_report.fontSize = number(QStringLiteral("ukuran huruf"), 72);
            if (m_report.fontSize < 4)
                fail(QStringLiteral("ukuran huruf paling kecil 4"));
        } else if (cmd == QLatin1String("data")) {
            if (!m_report.from.isEmpty())
                fail(QStringLiteral("data sudah ditentukan"));
            m_report.from = word(QStringLiteral("nama tabel"));
            m_report.fromLine = m_line;
            if (!isName(m_report.from))
                fail(QStringLiteral("nama tabel salah: %1").arg(m_report.from));
        } else if (cmd == QLatin1String("selection")) {
            if (!takeWord("none"))
                fail(QStringLiteral("tulis: selection none"));
            m_report.takesSelection = false;
        } else if (cmd == QLatin1String("distinct")) {
            m_report.distinct = true;
        } else if (cmd == QLatin1String("merge")) {
            m_mergeLine = m_line;
            do {
                const QString table = word(QStringLiteral("nama tabel"));
                if (!isName(table))
                    fail(QStringLiteral("nama tabel salah: %1").arg(table));
                m_report.merged << table;
            } while (!atEnd());
        } else if (cmd == QLatin1String("join")) {
            joinStatement();
        } else if (cmd == QLatin1String("sort")) {
            do {
                const int f = field(QStringLiteral("field"));
                bool descending = false;
                if (takeWord("desc"))
                    descending = true;
                else
                    takeWord("asc");
                m_report.sort.push_back({f, descending});
            } while (!atEnd());
        } else if (cmd == QLatin1String("group")) {
            const int f = field(QStringLiteral("field"));
            const bool newPage = takeWord("newpage");
            for (const auto& g : m_report.groups)
                if (g.field == f)
                    fail(
                        QStringLiteral("grup ganda: %1").arg(m_report.fields[size_t(f)].written()));
            m_report.groups.push_back({f, newPage, m_line});
        } else if (cmd == QLatin1String("cards")) {
            cardsStatement();
        } else if (cmd == QLatin1String("columns")) {
            columnsBlock();
            return;
        } else if (cmd == QLatin1String("band")) {
            bandBlock();
            return;
        } else if (cmd == QLatin1String("end")) {
            fail(QStringLiteral("end tanpa band atau columns"));
        } else {
            fail(QStringLiteral("perintah tidak dikenal: %1").arg(first.text));
        }
        expectEnd();
    }

    void pageStatement() {
        const Token t = take(QStringLiteral("ukuran kertas"));
        const QString name = t.text.toUpper();
        if (name == QLatin1String("A4")) {
            m_report.pageSize = QPageSize(QPageSize::A4);
        } else if (name == QLatin1String("A5")) {
            m_report.pageSize = QPageSize(QPageSize::A5);
        } else if (name == QLatin1String("F4") || name == QLatin1String("FOLIO")) {
            m_report.pageSize =
                QPageSize(QSizeF(215, 330), QPageSize::Millimeter, QStringLiteral("F4"));
        } else if (name == QLatin1String("LETTER")) {
            m_report.pageSize = QPageSize(QPageSize::Letter);
        } else if (name == QLatin1String("LEGAL")) {
            m_report.pageSize = QPageSize(QPageSize::Legal);
        } else {
            --m_pos;
            const double w = number(QStringLiteral("lebar kertas"), 1000);
            const double h = number(QStringLiteral("tinggi kertas"), 1000);
            if (w < 30 || h < 30)
                fail(QStringLiteral("kertas paling kecil 30 x 30 mm"));
            m_report.pageSize = QPageSize(QSizeF(w, h), QPageSize::Millimeter);
        }
        if (takeWord("landscape"))
            m_report.orientation = QPageLayout::Landscape;
        else
            takeWord("portrait");
    }

    void joinStatement() {
        Report::Join j;
        j.line = m_line;
        j.table = word(QStringLiteral("nama tabel"));
        if (!isName(j.table))
            fail(QStringLiteral("nama tabel salah: %1").arg(j.table));
        j.optional = takeWord("optional");
        if (takeWord("on")) {
            do {
                const FieldRef a = fieldRef(word(QStringLiteral("field")));
                if (word(QStringLiteral("=")) != QLatin1String("="))
                    fail(QStringLiteral("= diharapkan"));
                const FieldRef b = fieldRef(word(QStringLiteral("field")));
                j.on.push_back({a, b});
            } while (takeWord("and"));
        } else if (j.optional) {
            fail(QStringLiteral("join optional memerlukan on"));
        }
        m_report.joins.push_back(std::move(j));
    }

    void cardsStatement() {
        auto& c = m_report.cards;
        c.across = integer(QStringLiteral("jumlah kartu mendatar"), 1, 20);
        c.down = integer(QStringLiteral("jumlah kartu menurun"), 1, 50);
        c.width = number(QStringLiteral("lebar kartu"));
        c.height = number(QStringLiteral("tinggi kartu"));
        if (c.width < 5 || c.height < 5)
            fail(QStringLiteral("kartu paling kecil 5 x 5 mm"));
        while (!atEnd()) {
            if (takeWord("gap")) {
                c.gapX = number(QStringLiteral("jarak mendatar"));
                c.gapY = number(QStringLiteral("jarak menurun"));
            } else if (takeWord("border")) {
                c.border = true;
            } else if (takeWord("per")) {
                m_cardGroup = fieldRef(word(QStringLiteral("field grup")));
            } else {
                fail(QStringLiteral("kata tidak dikenal: %1").arg(peek().text));
            }
        }
        m_cardsLine = m_line;
    }

    Align alignment(const Token& t, bool& matched) {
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

    // Lines up to "end"; each is handed to `line`.
    template <typename F> void block(const QString& what, F&& onLine) {
        const int startLine = m_line;
        while (nextLine()) {
            if (isWord(peek(), "end")) {
                ++m_pos;
                expectEnd();
                return;
            }
            onLine();
        }
        m_line = startLine;
        fail(QStringLiteral("%1 tanpa end").arg(what));
    }

    void columnsBlock() {
        m_columnsLine = m_line;
        if (!m_report.columns.empty())
            fail(QStringLiteral("columns sudah ditentukan"));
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
        block(QStringLiteral("columns"), [&] {
            if (!takeWord("column"))
                fail(QStringLiteral("column atau end diharapkan, bukan: %1").arg(peek().text));
            Column c;
            c.line = m_line;
            c.width = number(QStringLiteral("lebar kolom"));
            c.caption = quoted(QStringLiteral("judul kolom"));
            c.content = parseTemplate(quoted(QStringLiteral("isi kolom")));
            if (!atEnd()) {
                bool matched = false;
                c.align = alignment(peek(), matched);
                if (!matched)
                    fail(QStringLiteral("left, center atau right diharapkan, bukan: %1")
                             .arg(peek().text));
                ++m_pos;
            }
            expectEnd();
            m_report.columns.push_back(std::move(c));
        });
        if (m_report.columns.empty())
            fail(QStringLiteral("columns tanpa column"));
    }

    void bandBlock() {
        static const std::pair<const char*, Band::Kind> kinds[] = {
            {"reportheader", Band::Kind::ReportHeader}, {"pageheader", Band::Kind::PageHeader},
            {"groupheader", Band::Kind::GroupHeader},   {"detail", Band::Kind::Detail},
            {"groupfooter", Band::Kind::GroupFooter},   {"pagefooter", Band::Kind::PageFooter},
            {"reportfooter", Band::Kind::ReportFooter}, {"nodata", Band::Kind::NoData},
        };
        Band band;
        band.line = m_line;
        const QString kindWord = word(QStringLiteral("jenis band"));
        bool known = false;
        for (const auto& [name, kind] : kinds)
            if (kindWord.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                band.kind = kind;
                known = true;
            }
        if (!known)
            fail(QStringLiteral(
                     "jenis band tidak dikenal: %1 (yang ada: reportheader, pageheader, "
                     "groupheader, detail, groupfooter, pagefooter, reportfooter, nodata)")
                     .arg(kindWord));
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
        m_bandGroups.push_back(groupRef);
        m_report.bands.push_back(std::move(band));
    }

    void checkInside(const Band& band, double bottom) const {
        if (bottom > band.height + 0.001)
            fail(QStringLiteral("elemen melewati tinggi band (%1 mm)").arg(band.height));
    }

    // "x y lebar tinggi" of a text, box or letterhead.
    void placement(Element& e) {
        e.x = number(QStringLiteral("x"));
        e.y = number(QStringLiteral("y"));
        e.w = number(QStringLiteral("lebar"));
        e.h = number(QStringLiteral("tinggi"));
    }

    Element element(const Band& band) {
        Element e;
        e.line = m_line;
        const QString kind = word(QStringLiteral("elemen")).toLower();
        if (kind == QLatin1String("text")) {
            e.kind = Element::Kind::Text;
            placement(e);
            e.text = parseTemplate(quoted(QStringLiteral("teks")));
            while (!atEnd()) {
                bool matched = false;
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
                    if (e.size < 4)
                        fail(QStringLiteral("ukuran huruf paling kecil 4"));
                } else {
                    fail(QStringLiteral("kata tidak dikenal: %1").arg(peek().text));
                }
            }
            checkInside(band, e.y + e.h);
        } else if (kind == QLatin1String("line")) {
            e.kind = Element::Kind::Line;
            e.x = number(QStringLiteral("x1"));
            e.y = number(QStringLiteral("y1"));
            e.w = number(QStringLiteral("x2"));
            e.h = number(QStringLiteral("y2"));
            if (takeWord("width"))
                e.pen = number(QStringLiteral("tebal garis"), 5);
            checkInside(band, std::max(e.y, e.h));
        } else if (kind == QLatin1String("box")) {
            e.kind = Element::Kind::Box;
            placement(e);
            while (!atEnd()) {
                if (takeWord("width"))
                    e.pen = number(QStringLiteral("tebal garis"), 5);
                else if (takeWord("fill"))
                    e.fill = integer(QStringLiteral("warna abu-abu"), 0, 100);
                else
                    fail(QStringLiteral("kata tidak dikenal: %1").arg(peek().text));
            }
            checkInside(band, e.y + e.h);
        } else if (kind == QLatin1String("letterhead")) {
            e.kind = Element::Kind::Letterhead;
            placement(e);
            m_report.usesLetterhead = true;
            checkInside(band, e.y + e.h);
        } else if (kind == QLatin1String("table")) {
            if (takeWord("header"))
                e.kind = Element::Kind::TableHeader;
            else if (takeWord("row"))
                e.kind = Element::Kind::TableRow;
            else
                fail(QStringLiteral("table header atau table row diharapkan"));
            e.y = 0;
            e.h = band.height;
            if (!atEnd()) {
                e.y = number(QStringLiteral("y"));
                e.h = number(QStringLiteral("tinggi"));
            }
            checkInside(band, e.y + e.h);
            m_tableLines.push_back(m_line);
        } else {
            fail(QStringLiteral("elemen tidak dikenal: %1 (yang ada: text, line, box, letterhead, "
                                "table)")
                     .arg(kind));
        }
        expectEnd();
        return e;
    }

    int groupOf(const FieldRef& f) const {
        for (size_t i = 0; i < m_report.groups.size(); ++i) {
            const FieldRef& g = m_report.fields[size_t(m_report.groups[i].field)];
            if (g.table.compare(f.table, Qt::CaseInsensitive) == 0 &&
                g.column.compare(f.column, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    }

    void finish() {
        m_line = std::max(1, int(m_lines.size()));
        if (m_lines.size() > 1 && m_lines.last().trimmed().isEmpty())
            m_line = int(m_lines.size()) - 1;
        if (m_report.from.isEmpty())
            fail(QStringLiteral("data laporan belum ditentukan (perintah data)"));
        for (const QString& table : std::as_const(m_report.merged)) {
            bool joined = false;
            for (const auto& j : m_report.joins)
                joined = joined || j.table.compare(table, Qt::CaseInsensitive) == 0;
            if (!joined) {
                m_line = m_mergeLine;
                fail(QStringLiteral("merge hanya untuk tabel join: %1").arg(table));
            }
        }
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
        if (!m_tableLines.empty() && m_report.columns.empty()) {
            m_line = m_tableLines.front();
            fail(QStringLiteral("table tanpa columns"));
        }
        auto& c = m_report.cards;
        if (c.across > 0) {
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
                const bool allowed =
                    inCard || b.kind == Band::Kind::PageHeader || b.kind == Band::Kind::NoData ||
                    b.kind == Band::Kind::PageFooter || b.kind == Band::Kind::ReportHeader ||
                    b.kind == Band::Kind::ReportFooter;
                if (!allowed) {
                    m_line = b.line;
                    fail(QStringLiteral("dalam susunan kartu hanya grup kartu yang boleh "
                                        "memiliki header dan footer"));
                }
                if (b.kind == Band::Kind::GroupFooter && b.repeat) {
                    m_line = b.line;
                    fail(QStringLiteral("groupfooter repeat tidak untuk susunan kartu"));
                }
                if (inCard && b.height > c.height + 0.001) {
                    m_line = b.line;
                    fail(QStringLiteral("band lebih tinggi dari kartu (%1 mm)").arg(c.height));
                }
            }
        }
        checkFits();
    }

    // What cannot fit on the paper is refused here, with its line, rather
    // than printed as blank or overflowing pages.
    void checkFits() {
        const Report& r = m_report;
        const int pageLine = m_marginsLine > 0 ? m_marginsLine : std::max(1, m_pageLine);
        const double width = r.pageWidth() - r.marginLeft - r.marginRight;
        const double height = r.pageHeight() - r.marginTop - r.marginBottom;
        m_line = pageLine;
        if (width < 10)
            fail(QStringLiteral("margin kiri dan kanan (%1 mm) tidak menyisakan lebar di kertas "
                                "%2 mm")
                     .arg(r.marginLeft + r.marginRight)
                     .arg(r.pageWidth()));
        if (height < 10)
            fail(QStringLiteral("margin atas dan bawah (%1 mm) tidak menyisakan tinggi di kertas "
                                "%2 mm")
                     .arg(r.marginTop + r.marginBottom)
                     .arg(r.pageHeight()));
        auto bandHeight = [&](Band::Kind kind) {
            const Band* b = r.band(kind);
            return b ? b->height : 0.0;
        };
        const double frame =
            bandHeight(Band::Kind::PageHeader) + bandHeight(Band::Kind::PageFooter);
        // The body of a page: between the page header and the page footer.
        const double body = height - frame;
        double repeated = 0;
        for (const Band& b : r.bands)
            if ((b.kind == Band::Kind::GroupHeader || b.kind == Band::Kind::GroupFooter) &&
                b.repeat)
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
            if (b.kind == Band::Kind::ReportHeader)
                need += 0;
            else if (!cards && b.kind == Band::Kind::Detail)
                need += repeated; // on a page of its own a record follows the repeated headers
            const bool inCard = cards && b.kind != Band::Kind::ReportHeader &&
                                b.kind != Band::Kind::ReportFooter && b.kind != Band::Kind::NoData;
            if (!inCard && need > body + 0.001)
                fail(QStringLiteral("band (%1 mm) tidak muat di halaman: tinggi yang tersedia "
                                    "%2 mm")
                         .arg(need)
                         .arg(body));
            const double limit = inCard ? r.cards.width : width;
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
        if (!r.columns.empty()) {
            double total = r.columnsX;
            for (const Column& c : r.columns)
                total += c.width;
            const double limit = cards ? r.cards.width : width;
            m_line = m_columnsLine;
            if (total > limit + 0.001)
                fail(QStringLiteral("kolom-kolom (%1 mm) melewati lebar %2 (%3 mm)")
                         .arg(total)
                         .arg(cards ? QStringLiteral("kartu") : QStringLiteral("halaman"))
                         .arg(limit));
        }
        if (cards) {
            const auto& c = r.cards;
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
    }

    QString m_file;
    QStringList m_lines;
    qsizetype m_at = 0;
    int m_line = 0;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    Report m_report;
    std::vector<std::optional<FieldRef>> m_bandGroups;
    std::optional<FieldRef> m_cardGroup;
    int m_cardsLine = 0;
    int m_mergeLine = 0;
    int m_pageLine = 0, m_marginsLine = 0, m_columnsLine = 0;
    std::vector<int> m_tableLines;
    std::vector<std::pair<int, int>> m_pageGroupLines; // field of {page(F)}, line
};

} // namespace

const Band* Report::band(Band::Kind kind, int group) const {
    for (const Band& b : bands)
        if (b.kind == kind && b.group == group)
            return &b;
    return nullptr;
}

double Report::pageWidth() const {
    const QSizeF s = pageSize.size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? s.height() : s.width();
}

double Report::pageHeight() const {
    const QSizeF s = pageSize.size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? s.width() : s.height();
}

Report readReport(const QString& text, const QString& file) {
    return Reader(text, file).read();
}

Report readReportFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(ReportError::Kind::MissingFile,
                          QStringLiteral("Berkas laporan tidak dapat dibuka:\r%1").arg(path));
    QString text = QString::fromUtf8(f.readAll());
    text.remove(QLatin1Char('\r'));
    if (text.startsWith(QChar(0xFEFF))) // written by an editor that marks UTF-8
        text.remove(0, 1);
    return readReport(text, QFileInfo(path).fileName());
}

void checkReport(Report& report, const SchemaInfo& schema, const QString& database) {
    auto tableName = [&](const QString& name, int line) {
        const auto t = schema.table(name);
        // A table of the program that the file lacks is the database's fault
        // (an empty or foreign file), not the report's.
        if (!t && data::tableNames().contains(name, Qt::CaseInsensitive))
            throw ReportError(
                ReportError::Kind::Database,
                QStringLiteral("Database tidak memiliki tabel %1:\r%2").arg(name, database));
        if (!t)
            throw ReportFileError(report.file, line,
                                  QStringLiteral("tabel tidak dikenal: %1").arg(name));
        return *t;
    };
    report.from = tableName(report.from, report.fromLine);
    QStringList tables{report.from};
    for (auto& j : report.joins) {
        j.table = tableName(j.table, j.line);
        if (tables.contains(j.table, Qt::CaseInsensitive))
            throw ReportFileError(
                report.file, j.line,
                QStringLiteral("tabel %1 sudah ada di data laporan").arg(j.table));
        tables << j.table;
    }
    auto resolve = [&](FieldRef& f, const QStringList& allowed) {
        const auto table = schema.table(f.table);
        const auto column = table ? schema.column(*table, f.column) : std::nullopt;
        if (!column)
            throw ReportFileError(report.file, f.line,
                                  QStringLiteral("field tidak dikenal: %1").arg(f.written()));
        if (!allowed.contains(*table, Qt::CaseInsensitive))
            throw ReportFileError(
                report.file, f.line,
                QStringLiteral("field %1: tabel %2 tidak ada di data laporan (data atau join)")
                    .arg(f.written(), *table));
        f.table = *table;
        f.column = *column;
    };
    for (auto& f : report.fields)
        resolve(f, tables);
    QStringList joined{report.from};
    for (auto& j : report.joins) {
        joined << j.table;
        for (auto& [a, b] : j.on) {
            resolve(a, joined);
            resolve(b, joined);
        }
    }
}

const QStringList& letterheadKeys() {
    static const QStringList keys{QStringLiteral("nama"), QStringLiteral("alamat"),
                                  QStringLiteral("kota"), QStringLiteral("telepon"),
                                  QStringLiteral("email")};
    return keys;
}

Letterhead readLetterhead(const QString& text, const QString& file) {
    Letterhead head;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int lineNo = int(i) + 1;
        const auto tokens = tokenize(lines[i], file, lineNo);
        if (tokens.empty())
            continue;
        const QString key = tokens[0].text.toLower();
        if (tokens[0].quoted || !letterheadKeys().contains(key))
            throw ReportFileError(
                file, lineNo,
                QStringLiteral("isi kop tidak dikenal: %1 (yang ada: %2)")
                    .arg(tokens[0].text, letterheadKeys().join(QStringLiteral(", "))));
        if (tokens.size() != 2 || !tokens[1].quoted)
            throw ReportFileError(file, lineNo, QStringLiteral("tulis: %1 \"teks\"").arg(key));
        head.values.insert(key, tokens[1].text);
    }
    return head;
}

} // namespace tovarin::printing
