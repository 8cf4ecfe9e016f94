#pragma once

#include "Csv.h"

#include <QLocale>
#include <QString>

// The bounds of what the readers take from a file they are given, and the
// words of their refusals. A sheet the office imports is a few hundred
// kilobytes; these leave room for the largest sheet a spreadsheet program
// saves, and stop a file made to exhaust memory or time.
namespace tovarin::sheets::limits {

// The largest file read, CSV or workbook.
inline constexpr qint64 maxFileSize = 256 * 1024 * 1024;
// Of a workbook: its members, each member unpacked, all of them together,
// and how many times larger than its packed bytes a member may unpack
// (ordinary sheets are packed 5 to 40 times; a zip bomb a thousand times).
// Members smaller than ratioFloor are not held to the ratio.
inline constexpr qint64 maxMembers = 4096;
inline constexpr qint64 maxMemberSize = qint64(1) << 30;
inline constexpr qint64 maxUnpacked = qint64(2) << 30;
inline constexpr qint64 maxRatio = 100;
inline constexpr qint64 ratioFloor = 4 * 1024 * 1024;
// The most a part's XML reader takes in for one token (a text, a tag): a
// cell holds at most 32,767 characters.
inline constexpr qint64 maxToken = 4 * 1024 * 1024;

inline QString megabytes(qint64 bytes) {
    return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024));
}

inline QString tooBigFile() {
    return QStringLiteral("berkas lebih besar dari %1; terlalu besar untuk dibaca")
        .arg(megabytes(maxFileSize));
}

inline QString tooManyLines() {
    return QStringLiteral("berisi lebih dari %1 baris; terlalu banyak untuk dibaca")
        .arg(QLocale(QLocale::Indonesian).toString(maxLines));
}

} // namespace tovarin::sheets::limits
