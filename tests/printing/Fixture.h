#pragma once

#include "printing/Document.h"
#include "support/TestFolder.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace tovarin::test {

// A small college: students of three classes, their courses and grades.
//
//   MI1A: 2501001 ANDI (1101 A, 1102 E GAGAL, 1201 C), 2501002 BUDI O'NEIL
//         (1101 D KURANG, 1102 B)
//   MI1B: 2501003 CITRA (1101 B)
//   KA1A: 2502001 DEWI (2101 B, 2201 D KURANG), 2502002 EKO (2101 A)
//
// Courses: 1101 (3 SKS, semester 1), 1102 (2, 1), 1201 (3, 2), 2101 (3, 1),
// 2201 (2, 2). Remedial registrations: 2501001 for 1102 (twice), 2501002 for
// 1101, 2502001 for 2201; one remedial mark: 2501001 in 1102.
void fillCollege(const TestFolder& folder);

// Writes a file into the folder (report files, letterhead).
void writeFile(const TestFolder& folder, const QString& name, const QString& text);

// Copies the shipped report files and letterhead into the folder.
void copyShippedReports(const TestFolder& folder);

// Builds `report` of the folder with `formula`, as a print command would.
std::shared_ptr<const printing::Document> build(const TestFolder& folder, const QString& report,
                                                const QString& formula = QString());

// For each detail record placed on `page`, in order, the values of `fields`
// ("Table.Field", several joined by "/") joined by "/".
QStringList detailValues(const printing::Document& doc, int page, const QString& fields);

} // namespace tovarin::test
