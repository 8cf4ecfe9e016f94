/*
 * Reads one department's grades into memory, ordered by student, then draws one transcript page
 * for each run of rows with the same NIM. Positions are given in millimetres from the corner of
 * the printed area and turned into device pixels by two small helpers, and a drawing class built
 * on them puts out text, lines and table cells. The row order of the query is what makes the
 * grouping work. Each table's length fixes where its totals and signature go, while the letterhead
 * and footer stay at fixed heights.
 */
#include "RawTranscripts.h"

#include <QDate>
#include <QFile>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>

#include <sqlite3.h>

#include <vector>

namespace {

// Used both for the millimetre conversion and for the writer's resolution. The two must agree, or
// the drawing would be scaled against the paper.
constexpr double dpi = 600;
// On the 215 mm page, 12.5 + 190 leaves another 12.5 mm free on the right, so the print is
// centred.
constexpr double left = 12.5, top = 12, width = 190;

// An inch is 25.4 mm, so 25.4 mm gives 600 pixels and 190 mm about 4488.
double px(double mm) {
    return mm * dpi / 25.4;
}
QRectF box(double x, double y, double w, double h) {
    return QRectF(px(left + x), px(top + y), px(w), px(h));
}

// Filled by position further down: the eight strings first, then the two numbers. Reordering the
// members without changing that list would put values in the wrong fields.
struct Row {
    QString nim, name, department, kelas, code, course, semester, grade;
    double credits = 0, total = 0;
};

// The position in "EDCBA" is the grade's weight: E gives 0, C gives 2, A gives 4. An empty, longer
// or unknown grade gives -1, which callers must keep apart from the 0 of an E.
int points(const QString& grade) {
    if (grade.size() != 1)
        return -1;
    const int i = QStringLiteral("EDCBA").indexOf(grade[0]);
    return i;
}

// Keeps a reference to the painter, which must therefore outlive it. Fonts are chosen by index: 0
// normal, 1 bold, 2 the larger bold for titles, 3 the small one for the footer.
class Drawer {
public:
    explicit Drawer(QPainter& p) : m_p(p) {
        for (int i = 0; i < 4; ++i) {
            m_fonts[i] = QFont(QStringLiteral("DejaVu Sans"));
            m_fonts[i].setStyleHint(QFont::SansSerif);
        }
        m_fonts[0].setPointSizeF(8);
        m_fonts[1].setPointSizeF(8);
        m_fonts[1].setBold(true);
        m_fonts[2].setPointSizeF(12);
        m_fonts[2].setBold(true);
        m_fonts[3].setPointSizeF(7);
    }

    void text(double x, double y, double w, double h, const QString& s, int font,
              Qt::Alignment align = Qt::AlignLeft) {
        m_p.setFont(m_fonts[font]);
        const QRectF r = box(x, y, w, h);
        // Measured for the painter's own device, so that the text width is in the same 600 dpi
        // pixels as the box. Screen metrics would cut texts at the wrong length.
        const QFontMetricsF fm(m_fonts[font], m_p.device());
        const QString shown =
            fm.horizontalAdvance(s) > r.width() ? fm.elidedText(s, Qt::ElideRight, r.width()) : s;
        m_p.drawText(r, int(align | Qt::AlignVCenter | Qt::TextSingleLine), shown);
    }
    // The width is in millimetres too. The plain black pen is put back afterwards, because text is
    // drawn with the current pen.
    void line(double x1, double y1, double x2, double y2, double w) {
        QPen pen(Qt::black);
        pen.setWidthF(px(w));
        m_p.setPen(pen);
        m_p.drawLine(QPointF(px(left + x1), px(top + y1)), QPointF(px(left + x2), px(top + y2)));
        m_p.setPen(Qt::black);
    }
    void cell(double x, double y, double w, double h, int grey) {
        if (grey > 0) {
            // Grey is a percentage of black in whole numbers: 12 takes off 30 and gives 225, 6
            // takes off 15 and gives 240. The fill comes before the frame, so it does not cover
            // the border.
            const int g = 255 - grey * 255 / 100;
            m_p.fillRect(box(x, y, w, h), QColor(g, g, g));
        }
        QPen pen(Qt::black);
        pen.setWidthF(px(0.2));
        m_p.setPen(pen);
        m_p.setBrush(Qt::NoBrush);
        m_p.drawRect(box(x, y, w, h));
        m_p.setPen(Qt::black);
    }

private:
    QPainter& m_p;
    QFont m_fonts[4];
};

// Millimetres, adding up to the full 190 of the printed width. The totals row uses positions taken
// from these: 117 is the sum of the first four, 170 of the first eight, so changing a width means
// changing those as well.
const double widths[] = {9, 15, 82, 11, 11, 14, 14, 14, 20};
const char* captions[] = {"No",    "Kode",  "Mata Kuliah", "Smt", "SKS",
                          "Nilai", "Huruf", "Bobot",       "Mutu"};

} // namespace

int writeRawTranscripts(const QString& database, const QString& department, const QString& pdf) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "select m.NIM, m.NamaMhs, m.Jurusan, m.Kelas, n.KodeMK, k.NamaMK, k.SMT, "
                       "k.SKS, n.Total, n.Grade from Nilai n join Mahasiswa m on n.NIM = m.NIM "
                       "join MataKuliah k on n.KodeMK = k.KodeMK where m.Jurusan = ? "
                       "order by m.NIM, k.SMT, n.KodeMK",
                       -1, &st, nullptr);
    // The inner joins leave out students without grades, so they get no page.
    const QByteArray dep = department.toUtf8();
    sqlite3_bind_text(st, 1, dep.constData(), int(dep.size()), SQLITE_TRANSIENT);
    std::vector<Row> rows;
    // Copies the column at once, since SQLite's pointer is good only until the next step. A NULL
    // column has length 0 and becomes an empty string.
    auto text = [&](int c) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                 sqlite3_column_bytes(st, c));
    };
    // The grade, column 9, is taken before the numeric columns 7 and 8 to match the order of the
    // fields in Row.
    while (sqlite3_step(st) == SQLITE_ROW)
        rows.push_back({text(0), text(1), text(2), text(3), text(4), text(5), text(6), text(9),
                        sqlite3_column_double(st, 7), sqlite3_column_double(st, 8)});
    sqlite3_finalize(st);
    sqlite3_close(db);

    // Gives Indonesian month names and a decimal comma, so 78.5 with two decimals prints as 78,50.
    QLocale id(QLocale::Indonesian, QLocale::Indonesia);
    id.setNumberOptions(QLocale::OmitGroupSeparator);
    // A fixed date keeps the printed text the same from run to run.
    const QString date = id.toString(QDate(2026, 8, 17), QStringLiteral("d MMMM yyyy"));
    QFile file(pdf);
    file.open(QIODevice::WriteOnly);
    QPdfWriter writer(&file);
    writer.setResolution(int(dpi));
    // The page has no margins of its own, so left and top above are the only offsets.
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(215, 330), QPageSize::Millimeter),
                                     QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::Antialiasing, true);
    Drawer d(painter);
    int pages = 0;
    for (size_t begin = 0; begin < rows.size();) {
        // Finds the end of this student's rows; end is one past the last. It relies on the query
        // sorting by NIM first, as a student whose rows were scattered would get several pages.
        size_t end = begin;
        while (end < rows.size() && rows[end].nim == rows[begin].nim)
            ++end;
        // The writer already has its first page when painting begins, so a new one is asked for
        // only from the second student on.
        if (pages++ > 0)
            writer.newPage();
        const Row& s = rows[begin];
        // Letterhead, title and the student.
        d.text(0, 0, width, 7,
               QStringLiteral("AKADEMI MANAJEMEN INFORMATIKA DAN KOMPUTER NUSANTARA"), 2,
               Qt::AlignHCenter);
        d.text(0, 7, width, 4.5, QStringLiteral("Jl. Pendidikan No. 12 - Medan"), 0,
               Qt::AlignHCenter);
        d.text(0, 11.5, width, 4.5,
               QStringLiteral("Telp. (061) 455 1234  Email: akademik@amiknusantara.ac.id"), 0,
               Qt::AlignHCenter);
        d.line(0, 20.8, width, 20.8, 0.6);
        d.line(0, 21.6, width, 21.6, 0.2);
        d.text(0, 24, width, 6, QStringLiteral("TRANSKRIP NILAI AKADEMIK"), 2, Qt::AlignHCenter);
        d.text(0, 33, 28, 5, QStringLiteral("Nama"), 0);
        d.text(28, 33, 90, 5, QStringLiteral(": ") + s.name, 1);
        d.text(125, 33, 20, 5, QStringLiteral("NIM"), 0);
        d.text(145, 33, 45, 5, QStringLiteral(": ") + s.nim, 1);
        d.text(0, 38, 28, 5, QStringLiteral("Jurusan"), 0);
        d.text(28, 38, 90, 5, QStringLiteral(": ") + s.department, 0);
        d.text(125, 38, 20, 5, QStringLiteral("Kelas"), 0);
        d.text(145, 38, 45, 5, QStringLiteral(": ") + s.kelas, 0);
        double x = 0;
        for (int c = 0; c < 9; ++c) {
            d.cell(x, 50, widths[c], 8, 12);
            d.text(x + 1, 50, widths[c] - 2, 8, QString::fromLatin1(captions[c]), 1,
                   Qt::AlignHCenter);
            x += widths[c];
        }
        // The first row starts right under the header, 50 + 8. After the loop y is the bottom edge
        // of the table, and the totals hang from it. With 40 rows y reaches 258 and the signature
        // ends at 298, just above the footer line at 300.5.
        double y = 58, credits = 0, weighted = 0;
        for (size_t r = begin; r < end; ++r, y += 5) {
            const Row& row = rows[r];
            const int p = points(row.grade);
            // A grade without a weight is listed but left out of both sums. An A with 3 credits
            // and an E with 2 give 5 credits and 12 points, hence an IPK of 2,40.
            if (p >= 0) {
                credits += row.credits;
                weighted += p * row.credits;
            }
            // In the order of captions and widths, as all three are read with the same column
            // index.
            const QString values[] = {QString::number(r - begin + 1),
                                      row.code,
                                      row.course,
                                      row.semester,
                                      QString::number(row.credits),
                                      id.toString(row.total, 'f', 2),
                                      row.grade,
                                      p >= 0 ? QString::number(p) : QString(),
                                      p >= 0 ? QString::number(p * row.credits) : QString()};
            x = 0;
            for (int c = 0; c < 9; ++c) {
                d.cell(x, y, widths[c], 5, 0);
                // The text box is 1 mm narrower than the cell on each side, which keeps it off the
                // borders.
                d.text(x + 1, y, widths[c] - 2, 5, values[c], 0,
                       c == 2 ? Qt::AlignLeft : (c == 5 ? Qt::AlignRight : Qt::AlignHCenter));
                x += widths[c];
            }
        }
        // Totals, IPK and the signature.
        d.cell(0, y, width, 6, 6);
        d.text(2, y + 0.5, 110, 5, QStringLiteral("Jumlah"), 1);
        d.text(117, y + 0.5, 11, 5, QString::number(credits), 1, Qt::AlignHCenter);
        d.text(170, y + 0.5, 20, 5, QString::number(weighted), 1, Qt::AlignHCenter);
        d.text(0, y + 8, width, 6,
               QStringLiteral("Indeks Prestasi Kumulatif (IPK): ") +
                   id.toString(credits > 0 ? weighted / credits : 0, 'f', 2),
               1);
        // Counts every listed row, including those whose grade did not enter the average.
        d.text(0, y + 14, 120, 5, QStringLiteral("Jumlah mata kuliah: %1").arg(end - begin), 0);
        d.text(124, y + 17, 66, 5, QStringLiteral("Medan, ") + date, 0, Qt::AlignHCenter);
        d.text(124, y + 22, 66, 5, QStringLiteral("Ketua"), 0, Qt::AlignHCenter);
        d.text(124, y + 35, 66, 5, QStringLiteral("(..............................)"), 0,
               Qt::AlignHCenter);
        d.line(0, 300.5, width, 300.5, 0.2);
        d.text(0, 301, 120, 5, QStringLiteral("Transkrip %1 - %2").arg(s.nim, s.name), 3);
        d.text(120, 301, 70, 5, QStringLiteral("Halaman 1 dari 1"), 3, Qt::AlignRight);
        begin = end;
    }
    painter.end();
    return pages;
}
