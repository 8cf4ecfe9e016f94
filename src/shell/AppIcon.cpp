/*
 * Draws the icon in code with lengths given as fractions of the tile's side, so the same routine
 * serves a 16-pixel and a 128-pixel tile. appIcon gathers tiles of six sizes into one QIcon, and
 * appIconPixmap hands out a single one.
 */
#include "AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
QPixmap tile(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QLinearGradient blue(0, 0, s, s);
    blue.setColorAt(0, QColor(33, 85, 125));
    blue.setColorAt(1, QColor(22, 42, 70));
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.18, s * 0.18);

    const QPointF c(s * 0.5, s * 0.42);
    QPainterPath board;
    board.moveTo(c + QPointF(0, -s * 0.2));
    board.lineTo(c + QPointF(s * 0.4, 0));
    board.lineTo(c + QPointF(0, s * 0.2));
    board.lineTo(c + QPointF(-s * 0.4, 0));
    board.closeSubpath();
    QPainterPath crown;
    crown.moveTo(c + QPointF(-s * 0.22, s * 0.08));
    crown.lineTo(c + QPointF(-s * 0.22, s * 0.3));
    crown.quadTo(c + QPointF(0, s * 0.42), c + QPointF(s * 0.22, s * 0.3));
    crown.lineTo(c + QPointF(s * 0.22, s * 0.08));
    // The crown goes first, because the board painted after it has to cover its upper edge.
    p.setBrush(QColor(214, 230, 242));
    p.drawPath(crown);
    p.setBrush(Qt::white);
    p.drawPath(board);
    // At 16 pixels 0.04 of the side is 0.64, so the line is kept at 1 pixel or more.
    p.setPen(QPen(QColor(244, 196, 48), std::max<qreal>(1, s * 0.04), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, c + QPointF(s * 0.32, s * 0.05));
    p.drawLine(c + QPointF(s * 0.32, s * 0.05), c + QPointF(s * 0.32, s * 0.3));
    return pixmap;
}
} // namespace

QPixmap appIconPixmap(int size) {
    return tile(size);
}

QIcon appIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(tile(size));
    return icon;
}
