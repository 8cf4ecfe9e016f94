#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace tovarin::data {

// A moment as the holds and the web accounts store it in a text column:
// "yyyy-MM-dd HH:mm:ss" in UTC, the same on every PC whatever its zone.
inline QString storedTime(const QDateTime& t) {
    return t.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The moment a stored text names (invalid when it names none).
inline QDateTime fromStoredTime(const QString& text) {
    QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    t.setTimeZone(QTimeZone::utc());
    return t;
}

} // namespace tovarin::data
