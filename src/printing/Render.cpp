/*
 * Draws laid-out pages with a QPainter, either onto an image or into a PDF file. Both ways end in
 * paintPage(), which makes a Painter for the one page; that draws the frames, the note of an empty
 * report and then the elements of each placed band. Positions stay in millimetres until they are
 * drawn, when px() and rectMm() turn them into device pixels. Texts are evaluated only at that
 * moment, so the document must still hold the records a page shows. A PDF is opened by the
 * constructor of PdfFile, filled page by page and put in place by a final commit().
 */
#include "Render.h"

#include "ReportError.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <qrencode.h>

#include <cmath>
#include <map>
#include <memory>

namespace tovarin::printing {

namespace {

// A text too long for its box is set smaller down to this share of its size.
constexpr double minShrink = 0.7;

// An inch is 25.4 mm: at 600 dpi a pen of 0.3 mm is about 7.1 px wide.
double px(double mm, double dpi) {
    return mm * dpi / 25.4;
}

QRectF rectMm(double x, double y, double w, double h, double dpi) {
    return QRectF(px(x, dpi), px(y, dpi), px(w, dpi), px(h, dpi));
}

// Left leaves the switch for the return below it, which therefore also serves as the fallback.
Qt::Alignment horizontal(Align a) {
    switch (a) {
    case Align::Center:
        return Qt::AlignHCenter;
    case Align::Right:
        return Qt::AlignRight;
    case Align::Left:
        break;
    }
    return Qt::AlignLeft;
}

// Draws one page. It keeps references to the painter and the document, so both must outlive it.
// The elements share the painter's pen, brush and font, so each method sets those it needs before
// it draws.
class Painter {
public:
    Painter(QPainter& p, const Document& doc, double dpi) : m_p(p), m_doc(doc), m_dpi(dpi) {}

    void page(const Page& page) {
        for (const QRectF& f : page.frames) {
            pen(0.3);
            m_p.drawRect(rectMm(f.x(), f.y(), f.width(), f.height(), m_dpi));
        }
        if (page.emptyNoteY >= 0) {
            const Report& r = m_doc.report;
            m_p.setPen(Qt::black);
            m_p.setFont(font(r.fontSize + 1, false, true));
            text(rectMm(r.marginLeft, page.emptyNoteY, r.pageWidth() - r.marginLeft - r.marginRight,
                        6, m_dpi),
                 QString::fromUtf8(emptyReportNote), Qt::AlignHCenter, false);
        }
        for (const Placement& at : page.items) {
            const Band& band = m_doc.report.bands[size_t(at.band)];
            // The room left empty by a wrapped text counts only within its band; without the
            // reset, a following text in the next band would be moved up by it.
            m_rise = 0;
            for (const Element& e : band.elements)
                element(e, at, page);
        }
    }

private:
    QFont font(double size, bool bold, bool italic = false, bool underline = false) {
        // The size in tenths of a point, times 8 to leave three bits for the styles: 10 pt bold
        // gives 100 * 8 + 1 = 801. Sizes within the same tenth share the font made first, so 10.04
        // pt after 10 pt is drawn at 10 pt.
        const int key =
            int(size * 10) * 8 + (bold ? 1 : 0) + (italic ? 2 : 0) + (underline ? 4 : 0);
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            QFont f(m_doc.report.fontFamily);
            f.setPointSizeF(size);
            f.setBold(bold);
            f.setItalic(italic);
            f.setUnderline(underline);
            f.setStyleHint(QFont::SansSerif);
            it = m_fonts.emplace(key, f).first;
        }
        return it->second;
    }
    // An element without a size of its own, 0 or less, takes the report's.
    double size(const Element& e) const { return e.size > 0 ? e.size : m_doc.report.fontSize; }

    void pen(double mm) {
        QPen pen(Qt::black);
        // At least half a pixel, so that a thin line does not fade away at a low resolution: 0.2
        // mm at 50 dpi would be 0.39 px.
        pen.setWidthF(std::max(0.5, px(mm, m_dpi)));
        m_p.setPen(pen);
        m_p.setBrush(Qt::NoBrush);
    }

    // Returns the height the text took (px): a wrapped text its lines, any
    // other its box.
    double text(const QRectF& r, const QString& s, Qt::Alignment align, bool wrap) {
        // An empty wrapped text takes no height, so a text that follows it moves up by the whole
        // box. A text on one line reports its full box and so moves nothing.
        if (s.isEmpty())
            return wrap ? 0 : r.height();
        if (wrap)
            return wrapped(r, s, align);
        // Measured for the painter's device, because the width in pixels of a size in points
        // depends on its resolution.
        const QFontMetricsF fm(m_p.font(), m_p.device());
        const double advance = fm.horizontalAdvance(s);
        if (advance <= r.width()) {
            m_p.drawText(r, int(align | Qt::AlignVCenter | Qt::TextSingleLine), s);
            return r.height();
        }
        // Too long for its box: set smaller, down to a legible size, and only
        // past that cut short with "…".
        const QFont original = m_p.font();
        const QFont smaller = shrunk(s, r.width(), advance);
        m_p.setFont(smaller);
        const QFontMetricsF sfm(smaller, m_p.device());
        // The smaller font may have stopped at its lower limit, so the text is measured again
        // before it is shortened.
        const QString shown =
            sfm.horizontalAdvance(s) > r.width() ? sfm.elidedText(s, Qt::ElideRight, r.width()) : s;
        m_p.drawText(r, int(align | Qt::AlignVCenter | Qt::TextSingleLine), shown);
        // The callers set the font themselves, and the smaller one must not stay behind as the
        // starting size of a later text.
        m_p.setFont(original);
        return r.height();
    }

    // The painter's font set smaller, down to a legible size, so that `s`
    // (`advance` px wide in it) fits `width` px.
    QFont shrunk(const QString& s, double width, double advance) const {
        QFont smaller = m_p.font();
        const double size = smaller.pointSizeF();
        // A 10 pt text goes down to 7 pt, a 5 pt text only to 4 pt.
        const double least = std::max(4.0, size * minShrink);
        // Scales by the ratio of the widths and rounds down to a twentieth of a point: 10 pt with
        // a text of 120 px in 100 px gives 8.33, set as 8.3. The result may still be too wide once
        // `least` is reached; text() then cuts the text.
        double fitted = std::max(least, std::floor(size * width / advance * 20) / 20);
        smaller.setPointSizeF(fitted);
        // Glyph widths do not scale exactly with the size: step down until it fits.
        for (int i = 0; i < 8 && fitted > least &&
                        QFontMetricsF(smaller, m_p.device()).horizontalAdvance(s) > width;
             ++i) {
            fitted = std::max(least, fitted - 0.1);
            smaller.setPointSizeF(fitted);
        }
        return smaller;
    }

    // Wrapped between words; what still does not fit its box is set smaller,
    // down to a legible size, and past that also broken inside a word.
    double wrapped(const QRectF& r, const QString& s, Qt::Alignment align) {
        const QFont original = m_p.font();
        const double least = std::max(4.0, original.pointSizeF() * minShrink);
        QFont f = original;
        double used = r.height();
        // Measures `s` in the current `f` and, as a side effect, leaves the height in `used`,
        // capped at the box. The half pixel allows for rounding in the metrics.
        auto fits = [&](int flags) {
            const QRectF b = QFontMetricsF(f, m_p.device()).boundingRect(r, flags, s);
            used = std::min(b.height(), r.height());
            return b.width() <= r.width() + 0.5 && b.height() <= r.height() + 0.5;
        };
        // All sizes are tried with breaks between words before breaks inside a word are allowed,
        // and the second round starts again at the full size. For 10 pt each round goes 10, 9.75
        // and so on down to 7.
        for (const int wrapping : {int(Qt::TextWordWrap), int(Qt::TextWrapAnywhere)}) {
            const int flags = int(align | Qt::AlignTop) | wrapping;
            for (double size = original.pointSizeF(); size >= least - 0.01; size -= 0.25) {
                f.setPointSizeF(std::max(least, size));
                if (fits(flags) ||
                    (wrapping == Qt::TextWrapAnywhere && size - 0.25 < least - 0.01)) {
                    m_p.setFont(f);
                    m_p.drawText(r, flags, s);
                    m_p.setFont(original);
                    return used;
                }
            }
        }
        return used;
    }

    void element(const Element& e, const Placement& at, const Page& page) {
        switch (e.kind) {
        case Element::Kind::Text:
            // "ifdata" looks at the records of the whole document, not at those of the page or
            // group.
            if (!(e.ifData && m_doc.rows.count() == 0))
                textElement(e, at, page);
            break;
        case Element::Kind::Line:
            pen(e.pen);
            // For a line, w and h are the second end point, measured from the band's corner like x
            // and y, not a width and a height.
            m_p.drawLine(QPointF(px(at.x + e.x, m_dpi), px(at.y + e.y, m_dpi)),
                         QPointF(px(at.x + e.w, m_dpi), px(at.y + e.h, m_dpi)));
            break;
        case Element::Kind::Box:
            box(e, at);
            break;
        case Element::Kind::Letterhead:
            letterhead(e, at.x, at.y);
            break;
        case Element::Kind::QrCode:
            qrCode(e, at, page);
            break;
        case Element::Kind::TableHeader:
        case Element::Kind::TableRow:
            table(e, at, page);
            break;
        }
    }

    // A QR code as black squares, each row's run of modules one rectangle
    // (no seams between neighbours in a PDF viewer), with the white margin of
    // four modules that readers need, as large as the box holds, centred.
    void qrCode(const Element& e, const Placement& at, const Page& page) {
        const QByteArray content = evaluate(e.text, m_doc, at, page).toUtf8();
        if (content.isEmpty())
            return;
        // The bytes are encoded as UTF-8 with version 0, which lets the library pick the smallest
        // symbol that holds them. The code it returns must be released with QRcode_free, which the
        // pointer does on every way out.
        const std::unique_ptr<QRcode, void (*)(QRcode*)> code(
            QRcode_encodeData(int(content.size()),
                              reinterpret_cast<const unsigned char*>(content.constData()), 0,
                              QR_ECLEVEL_M),
            QRcode_free);
        if (!code)
            return; // more than a QR code holds
        const int n = code->width;
        const double side = std::min(e.w, e.h);
        // The margin is counted in modules, four on each side: a code of 21 modules in a box of 29
        // mm gets modules of 1 mm and starts 4 mm inside the square.
        const double module = side / (n + 8);
        const double left = at.x + e.x + (e.w - side) / 2 + 4 * module;
        const double top = at.y + e.y + (e.h - side) / 2 + 4 * module;
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(Qt::black);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n;) {
                // Only the lowest bit of a module's byte tells black from white; the other bits
                // carry the library's own marks and must be masked off.
                if (!(code->data[y * n + x] & 1)) {
                    ++x;
                    continue;
                }
                int run = 1;
                while (x + run < n && (code->data[y * n + x + run] & 1))
                    ++run;
                m_p.drawRect(
                    rectMm(left + x * module, top + y * module, run * module, module, m_dpi));
                x += run;
            }
        // The black brush must not stay set, or a later rectangle could come out filled.
        m_p.setBrush(Qt::NoBrush);
    }

    // A text, moved up by the room the wrapping text before it left empty.
    void textElement(const Element& e, const Placement& at, const Page& page) {
        QRectF r = rectMm(at.x + e.x, at.y + e.y, e.w, e.h, m_dpi);
        // Only a text marked "follows" uses the rise; any other text stays in its place and starts
        // the count again from 0.
        const double rise = e.follows ? m_rise : 0;
        r.translate(0, -rise);
        if (e.border) {
            pen(0.2);
            m_p.drawRect(r);
            // The text keeps 1 mm from the border at the left and right; the height stays, so the
            // rise below is not affected.
            r.adjust(px(1, m_dpi), 0, -px(1, m_dpi), 0);
        }
        m_p.setPen(Qt::black);
        m_p.setFont(font(size(e), e.bold, e.italic, e.underline));
        const double used = text(r, evaluate(e.text, m_doc, at, page), horizontal(e.align), e.wrap);
        // The rise adds up along a chain of following texts: if the first leaves 10 px empty and
        // the second, moved up by 10, leaves 5, the third moves up by 15.
        m_rise = rise + std::max(0.0, r.height() - used);
    }

    // The fill comes before the outline, which would otherwise be half covered by it. A negative
    // fill means none, and a pen of 0 means no outline.
    void box(const Element& e, const Placement& at) {
        const QRectF r = rectMm(at.x + e.x, at.y + e.y, e.w, e.h, m_dpi);
        if (e.fill >= 0) {
            // The fill is a percentage of black: 0 is white, 20 gives 204, 100 is black. A fill of
            // 0 is still painted and covers what lies under it.
            const int g = 255 - e.fill * 255 / 100;
            m_p.fillRect(r, QColor(g, g, g));
        }
        if (e.pen > 0) {
            pen(e.pen);
            m_p.drawRect(r);
        }
    }

    // The college's name, its address and its contacts centred, over a double rule.
    void letterhead(const Element& e, double ox, double oy) {
        const Letterhead& k = m_doc.letterhead;
        const double base = m_doc.report.fontSize;
        double y = oy + e.y;
        const double x = ox + e.x;
        m_p.setPen(Qt::black);
        collegeName(k.value(QStringLiteral("nama")), rectMm(x, y, e.w, 7, m_dpi));
        y += 7;
        m_p.setFont(font(base, false));
        // Only the parts that are filled in are joined, so no separator is left hanging. A line
        // with no parts stays empty but keeps its room.
        QStringList second;
        if (!k.value(QStringLiteral("alamat")).isEmpty())
            second << k.value(QStringLiteral("alamat"));
        if (!k.value(QStringLiteral("kota")).isEmpty())
            second << k.value(QStringLiteral("kota"));
        text(rectMm(x, y, e.w, 4.5, m_dpi), second.join(QStringLiteral(" - ")), Qt::AlignHCenter,
             false);
        y += 4.5;
        QStringList third;
        if (!k.value(QStringLiteral("telepon")).isEmpty())
            third << QStringLiteral("Telp. ") + k.value(QStringLiteral("telepon"));
        if (!k.value(QStringLiteral("email")).isEmpty())
            third << QStringLiteral("Email: ") + k.value(QStringLiteral("email"));
        text(rectMm(x, y, e.w, 4.5, m_dpi), third.join(QStringLiteral("  ")), Qt::AlignHCenter,
             false);
        const double bottom = oy + e.y + e.h;
        pen(0.6);
        m_p.drawLine(QPointF(px(x, m_dpi), px(bottom - 1.2, m_dpi)),
                     QPointF(px(x + e.w, m_dpi), px(bottom - 1.2, m_dpi)));
        pen(0.2);
        m_p.drawLine(QPointF(px(x, m_dpi), px(bottom - 0.4, m_dpi)),
                     QPointF(px(x + e.w, m_dpi), px(bottom - 0.4, m_dpi)));
    }

    // The college's name is never cut short: a long name is set smaller.
    void collegeName(const QString& name, const QRectF& nameBox) {
        double nameSize = m_doc.report.fontSize + 5;
        m_p.setFont(font(nameSize, true));
        const double advance = QFontMetricsF(m_p.font(), m_p.device()).horizontalAdvance(name);
        if (advance > nameBox.width() && advance > 0) {
            // Goes down to 5 pt, past the limit text() keeps to: 15 pt with a name a quarter too
            // wide gives 12 pt. Rounding down to tenths suits the key of font(), and text() still
            // makes up for a small remaining excess.
            nameSize = std::max(5.0, std::floor(nameSize * nameBox.width() / advance * 10) / 10);
            m_p.setFont(font(nameSize, true));
        }
        text(nameBox, name, Qt::AlignHCenter, false);
    }

    void table(const Element& e, const Placement& at, const Page& page) {
        const Report& r = m_doc.report;
        const bool header = e.kind == Element::Kind::TableHeader;
        // The columns alone decide the horizontal layout, so the header and the rows line up; the
        // element's own x and w are not used.
        double x = at.x + r.columnsX;
        const double y = at.y + e.y;
        for (const Column& c : r.columns) {
            const QRectF cell = rectMm(x, y, c.width, e.h, m_dpi);
            // Filled before the grid is drawn, so that the lines stay on top. Here 0 means no
            // fill, unlike in a box.
            if (header && r.columnsFill > 0) {
                const int g = 255 - r.columnsFill * 255 / 100;
                m_p.fillRect(cell, QColor(g, g, g));
            }
            if (r.columnsGrid) {
                pen(0.2);
                m_p.drawRect(cell);
            }
            m_p.setPen(Qt::black);
            // A margin of 1 mm on each side keeps the text off the grid, and it is this narrower
            // width a text must fit.
            const QRectF inner = cell.adjusted(px(1, m_dpi), 0, -px(1, m_dpi), 0);
            if (header) {
                m_p.setFont(font(r.fontSize, true));
                // A caption of one word is never broken or cut: set smaller
                // when it is too wide; longer captions wrap between words.
                if (!c.caption.contains(QLatin1Char(' ')))
                    text(inner, c.caption, Qt::AlignHCenter, false);
                else
                    m_p.drawText(inner, int(Qt::AlignCenter | Qt::TextWordWrap), c.caption);
            } else {
                m_p.setFont(font(r.fontSize, false));
                text(inner, evaluate(c.content, m_doc, at, page), horizontal(c.align), false);
            }
            x += c.width;
        }
    }

    QPainter& m_p;
    const Document& m_doc;
    double m_dpi;
    double m_rise = 0; // px the last text of the band left empty below its lines
    std::map<int, QFont> m_fonts;
};

} // namespace

QPageLayout layoutOf(const Report& r) {
    // Without margins, because positions on a page count from the paper's edge with the report's
    // own margins already in them.
    return QPageLayout(r.pageSize, r.orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void paintPage(QPainter& painter, const Document& doc, int page, double dpi) {
    // A page number out of range draws nothing; pageImage() then returns a blank white page.
    if (page < 0 || page >= int(doc.pages.size()))
        return;
    paintPage(painter, doc, doc.pages[size_t(page)], dpi);
}

void paintPage(QPainter& painter, const Document& doc, const Page& page, double dpi) {
    // Saved and restored so that the hints, pen, brush and font set for the page do not reach the
    // caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    Painter(painter, doc, dpi).page(page);
    painter.restore();
}

QImage pageImage(const Document& doc, int page, double dpi) {
    const QSize size(int(std::lround(px(doc.report.pageWidth(), dpi))),
                     int(std::lround(px(doc.report.pageHeight(), dpi))));
    QImage image(size, QImage::Format_RGB32);
    // Dots per metre, as an inch is 0.0254 m: 96 dpi gives 3780. This must be set before the
    // painter starts, since it decides how many pixels a size in points takes.
    const int dpm = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    // A new image holds undefined pixels until it is filled.
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, doc, page, dpi);
    return image;
}

namespace {
// Every failure to write a PDF ends here, with the system's reason on a line of its own when there
// is one.
[[noreturn]] void unwritable(const QString& path, const QString& why = QString()) {
    throw ReportError(
        ReportError::Kind::MissingFile,
        why.isEmpty() ? QStringLiteral("Berkas PDF tidak dapat ditulis:\r%1").arg(path)
                      : QStringLiteral("Berkas PDF tidak dapat ditulis:\r%1\r%2").arg(path, why));
}
} // namespace

// The order of the members matters: they are destroyed from the last to the first, so the painter
// goes before the writer it draws on, and the writer before the file it writes to.
struct PdfFile::Private {
    explicit Private(const QString& path) : file(path), writer(nullptr) {}
    QSaveFile file;
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
    int pages = 0;
};

PdfFile::PdfFile(const Report& report, const QString& path) : d(std::make_unique<Private>(path)) {
    if (!d->file.open(QIODevice::WriteOnly))
        unwritable(path, d->file.errorString());
    d->writer = std::make_unique<QPdfWriter>(&d->file);
    d->writer->setResolution(dpi);
    // The paper must be set before the painter begins, because that starts the first page. The
    // resolution has to be the `dpi` that add() draws with.
    d->writer->setPageLayout(layoutOf(report));
    d->writer->setTitle(report.title);
    d->writer->setCreator(QStringLiteral("Tovarin"));
    if (!d->painter.begin(d->writer.get()))
        unwritable(path);
}

PdfFile::~PdfFile() {
    // Not committed: the file is not written.
    if (d->painter.isActive())
        d->painter.end();
}

void PdfFile::add(const Document& doc, const Page& page) {
    // The first page is already open once the painter has begun; a new page before it would leave
    // a blank one in front.
    if (d->pages++ > 0)
        d->writer->newPage();
    paintPage(d->painter, doc, page, dpi);
}

void PdfFile::commit() {
    // The order is needed: ending the painter completes the PDF, the writer is then let go while
    // its file still exists, and only then does the file take its final name. No page may be added
    // after this.
    d->painter.end();
    d->writer.reset();
    if (!d->file.commit())
        unwritable(d->file.fileName(), d->file.errorString());
}

void writePdf(const Document& doc, const QString& path) {
    // If drawing a page throws, `pdf` is destroyed without a commit and no file appears.
    PdfFile pdf(doc.report, path);
    for (const Page& page : doc.pages)
        pdf.add(doc, page);
    pdf.commit();
}

} // namespace tovarin::printing
