/*
 * Paints the main window's backdrop from scratch on every paint event, with no image files and no
 * stored state. paintEvent() works from back to front: gradient, three soft glows, the tilted
 * sheet, the cap on its corner, then the text. Nearly all positions and sizes are fractions of the
 * widget's width and height or of one common unit, so the picture follows the window when it is
 * resized. The two helper functions draw in the painter's current coordinates and leave their pen,
 * brush and font behind, so the caller has to save or set these itself.
 */
#include "MenuBackground.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace {
void drawSheet(QPainter& p, const QRectF& sheet) {
    // A grade sheet: a header band, ruled rows, and a column of letter grades.
    p.setPen(Qt::NoPen);
    // A faint white copy, shifted by 10 and 12 pixels, goes down first; the nearly opaque sheet
    // then covers all but its right and lower edges.
    p.setBrush(QColor(255, 255, 255, 36));
    p.drawRoundedRect(sheet.translated(10, 12), 14, 14);
    p.setBrush(QColor(250, 252, 255, 235));
    p.drawRoundedRect(sheet, 14, 14);

    // The margin is 8% of the width on all four sides. A sheet 300 wide gets a margin of 24 and a
    // header 252 wide.
    const qreal margin = sheet.width() * 0.08;
    const QRectF header(sheet.left() + margin, sheet.top() + margin, sheet.width() - 2 * margin,
                        sheet.height() * 0.09);
    p.setBrush(QColor(42, 111, 151));
    p.drawRoundedRect(header, 6, 6);

    // Must equal the number of letters in `grades`, which is indexed by row below.
    const int rows = 9;
    const qreal top = header.bottom() + sheet.height() * 0.05;
    // The height left between the header and the bottom margin is shared equally, so the last
    // ruled line falls exactly on the margin.
    const qreal step = (sheet.bottom() - margin - top) / rows;
    const char grades[] = "ABACBDABC";
    QFont font = p.font();
    font.setBold(true);
    // The lower limit of 9 keeps the size valid in a tiny window, since QFont accepts only pixel
    // sizes above zero.
    font.setPixelSize(int(std::max<qreal>(9, step * 0.55)));
    p.setFont(font);
    for (int r = 0; r < rows; ++r) {
        const qreal y = top + r * step;
        p.setPen(QPen(QColor(200, 212, 226), 1.2));
        p.drawLine(QPointF(header.left(), y + step), QPointF(header.right(), y + step));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(170, 190, 210));
        // Varies the bar lengths in a fixed pattern, so repaints look the same. (r * 7) % 5 runs
        // 0, 2, 4, 1, 3 and repeats, giving 35%, 43%, 51%, 39% and 47% of the header width, well
        // short of the second block at 70%.
        const qreal barWidth = header.width() * (0.35 + 0.04 * ((r * 7) % 5));
        p.drawRoundedRect(QRectF(header.left(), y + step * 0.35, barWidth, step * 0.3), 3, 3);
        p.setBrush(QColor(120, 150, 180));
        p.drawRoundedRect(
            QRectF(header.left() + header.width() * 0.7, y + step * 0.35, step * 0.9, step * 0.3),
            3, 3);
        // Text is drawn with the pen, which was switched off for the bars, so it has to be set
        // again here. Only the 'D' row gets the reddish colour.
        p.setPen(grades[r] == 'D' ? QColor(200, 80, 60) : QColor(29, 53, 87));
        p.drawText(QRectF(header.right() - step, y, step, step), Qt::AlignCenter,
                   QString(QLatin1Char(grades[r])));
    }
}

// `size` is half the board's width, and the other measures are fractions of it around `centre`.
void drawCap(QPainter& p, const QPointF& centre, qreal size) {
    // A mortarboard lying on the corner of the sheet.
    QPainterPath board;
    board.moveTo(centre + QPointF(0, -size * 0.35));
    board.lineTo(centre + QPointF(size, 0));
    board.lineTo(centre + QPointF(0, size * 0.35));
    board.lineTo(centre + QPointF(-size, 0));
    board.closeSubpath();
    QPainterPath crown;
    crown.moveTo(centre + QPointF(-size * 0.55, size * 0.15));
    crown.lineTo(centre + QPointF(-size * 0.55, size * 0.6));
    crown.quadTo(centre + QPointF(0, size * 0.9), centre + QPointF(size * 0.55, size * 0.6));
    crown.lineTo(centre + QPointF(size * 0.55, size * 0.15));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 33, 54));
    // The crown goes first so that the board hides its open top. With size 100, the crown's upper
    // corners lie at y = 15 and the board's edge above them at y = 15.75, which leaves no gap.
    p.drawPath(crown);
    p.setBrush(QColor(29, 45, 72));
    p.drawPath(board);
    p.setPen(QPen(QColor(244, 196, 48), size * 0.05, Qt::SolidLine, Qt::RoundCap));
    // The cord runs from the centre to just past the board's edge and then hangs down; the ellipse
    // below overlaps its end as the tassel.
    p.drawLine(centre, centre + QPointF(size * 0.8, size * 0.1));
    p.drawLine(centre + QPointF(size * 0.8, size * 0.1), centre + QPointF(size * 0.8, size * 0.6));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(244, 196, 48));
    p.drawEllipse(centre + QPointF(size * 0.8, size * 0.65), size * 0.07, size * 0.1);
}
} // namespace

MenuBackground::MenuBackground(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Background"));
    // paintEvent() covers the whole rectangle itself, so filling it beforehand would be wasted
    // work.
    setAutoFillBackground(false);
}

void MenuBackground::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();

    QLinearGradient sky(r.topLeft(), r.bottomRight());
    sky.setColorAt(0.0, QColor(22, 42, 70));
    sky.setColorAt(0.55, QColor(33, 85, 125));
    sky.setColorAt(1.0, QColor(52, 128, 160));
    p.fillRect(r, sky);

    // Each triple is a centre as fractions of width and height, and a radius as a fraction of the
    // longer side.
    for (const auto& [x, y, radius] :
         {std::tuple{0.15, 0.2, 0.45}, std::tuple{0.85, 0.9, 0.55}, std::tuple{0.7, 0.1, 0.3}}) {
        const QPointF c(r.width() * x, r.height() * y);
        const qreal rad = std::max(r.width(), r.height()) * radius;
        QRadialGradient glow(c, rad);
        glow.setColorAt(0, QColor(255, 255, 255, 28));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        // Filling the whole widget is harmless: beyond the radius the gradient continues with its
        // last colour, which is fully transparent.
        p.fillRect(r, glow);
    }

    // Caps the scale by height in wide windows. At 1200 x 600 the unit is min(1200, 900) = 900, so
    // the sheet is 270 x 342.
    const qreal unit = std::min(r.width(), r.height() * 1.5);
    const QRectF sheet(r.width() * 0.58, r.height() * 0.16, unit * 0.3, unit * 0.38);
    // Moving to the centre, rotating and moving back turns the sheet 6 degrees about its own
    // middle. The restore also undoes the font and pen set by drawSheet(), and the cap is drawn
    // upright.
    p.save();
    p.translate(sheet.center());
    p.rotate(6);
    p.translate(-sheet.center());
    drawSheet(p, sheet);
    p.restore();
    drawCap(p, QPointF(sheet.left() + sheet.width() * 0.05, sheet.top() + sheet.height() * 0.02),
            unit * 0.085);

    QFont title = font();
    title.setPixelSize(int(std::max<qreal>(24, unit * 0.085)));
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(255, 255, 255));
    // Ends at 55% of the width, before the sheet's left edge at 58%. The lines below are placed
    // relative to this box, so moving it moves the whole text block.
    const QRectF titleBox(r.width() * 0.07, r.height() * 0.34, r.width() * 0.48, unit * 0.12);
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tovarin"));

    QFont subtitle = font();
    subtitle.setPixelSize(int(std::max<qreal>(12, unit * 0.03)));
    p.setFont(subtitle);
    p.setPen(QColor(214, 230, 242));
    const QRectF line1(titleBox.left(), titleBox.bottom(), titleBox.width(), unit * 0.05);
    p.drawText(line1, Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Pengolahan Nilai Mahasiswa"));
    p.setPen(QColor(244, 196, 48));
    p.drawLine(QPointF(line1.left(), line1.bottom() + unit * 0.015),
               QPointF(line1.left() + unit * 0.12, line1.bottom() + unit * 0.015));
    p.setPen(QColor(190, 210, 228));
    p.drawText(QRectF(line1.left(), line1.bottom() + unit * 0.03, line1.width(), unit * 0.05),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Bagian Akademik"));
}
