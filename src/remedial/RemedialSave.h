#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace tovarin::data {
class Connection;
class Recordset;
} // namespace tovarin::data

// The two saves of the remedial examinations, apart from their windows so that
// every remedial registration and mark, also the demo college's, is stored the
// same way. Each runs in one transaction (or inside the caller's, when one is
// already open; data::inTransaction: one that met another PC's transaction on
// the same rows is run again): an engine error throws DbError and leaves
// nothing of the save.
namespace tovarin::remedial {

// One PesertaHer row (Nim, KodeMK) per non-empty code, in the order given;
// empty codes are passed over. The same pair may be registered again. A code
// that is not a course, and every code of a NIM that is no student, is left
// out; the positions of the codes left out are returned.
QList<int> registerForRemedial(data::Connection& connection, const QString& nim,
                               const QStringList& codes);

struct RemedialMark {
    QString nim;
    QString mark; // the digits as typed
};

// The remedial marks of one course, then the grades of every failing row:
//  1. each mark into NilaiHer, inserted or overwriting the stored one (looked
//     up through `lookup`);
//  2. the student's Total in Nilai becomes Total x 0.3 + mark x 0.7, from the
//     total stored at that moment (so a second save weights it again), rounded
//     to nine decimals so that 53 and 63 give 60 and not 59.99999999999999;
//  3. Grade and Ket of every row of Nilai whose Ket is "KURANG" or "GAGAL"
//     follow the remedial bands (0 "E", below 60 "D", 60 "C", 75 "B", 85 "A";
//     "D" and "E" are "GAGAL").
// A row without a NIM or without a mark is passed over in steps 1 and 2; so
// is a row whose NIM is no student, and its position is returned.
QList<int> saveRemedialMarks(data::Connection& connection, data::Recordset& lookup,
                             const QString& kodeMK, const std::vector<RemedialMark>& marks);

} // namespace tovarin::remedial
