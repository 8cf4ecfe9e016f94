#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace tovarin::data {

class Connection;

// The record of every printed copy of a student's document that anyone can
// verify (table Cetakan): the copy carries a short code, and the code finds
// what was printed for whom and when. A record is written once, by the
// printing, and never changed: on a server the roles that print may only add
// one, the web may only read them.
namespace printings {

struct Printing {
    QString code;      // ten letters and digits, no look-alikes (0/O, 1/I)
    QString kind;      // the document's title: "Transkrip Nilai", "Kartu Hasil Studi"
    QString nim;       // the student
    QString name;      // the student's name as printed
    QDateTime when;    // UTC
    QString printedBy; // the operator, or the computer's login
    QString hash;      // SHA-256 (hex) of `values`
    QString values;    // the values as printed, compact (JSON)
    QString report;    // the report file's name, "Nilai Transkrip.rpt"
    QString selection; // the formula that prints this student's document alone
};

inline constexpr int codeLength = 10;

// A new code: codeLength characters drawn from a kernel random source (50
// bits), none a look-alike, so that nobody guesses one and anyone can type it.
QString newCode();

// The hash a record keeps of its values (SHA-256, hex).
QString valuesHash(const QString& values);

// Writes the record. Throws DbError.
void record(Connection& connection, const Printing& printing);

// The record of a code (as typed: letter case and blanks do not matter), or
// none. Throws DbError.
std::optional<Printing> find(Connection& connection, const QString& code);

} // namespace printings

} // namespace tovarin::data
