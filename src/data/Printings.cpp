/*
 * Keeps a row in Cetakan for each printing and finds it again by its code. record() stores the
 * fields as given, hash included, so the caller fills them beforehand; find() reads the same
 * columns back, and the time passes through storedTime() and fromStoredTime(), which must match.
 */
#include "Printings.h"

#include "Connection.h"
#include "Password.h"
#include "Recordset.h"
#include "StoredTime.h"

#include <QCryptographicHash>

namespace tovarin::data::printings {

QString newCode() {
    return readableRandom(codeLength);
}

QString valuesHash(const QString& values) {
    // SHA-256 over the UTF-8 text, as 64 lowercase hex digits; even one added space gives another
    // hash.
    return QString::fromLatin1(
        QCryptographicHash::hash(values.toUtf8(), QCryptographicHash::Sha256).toHex());
}

void record(Connection& c, const Printing& p) {
    c.Execute(QStringLiteral("insert into Cetakan (Kode, Jenis, NIM, Nama, Waktu, Pencetak, "
                             "Sidik, Isi, Laporan, Pilihan) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {p.code, p.kind, p.nim, p.name, storedTime(p.when), p.printedBy, p.hash, p.values,
               p.report, p.selection});
}

std::optional<Printing> find(Connection& c, const QString& typed) {
    // Case, spaces and hyphens do not count: "ab-cd ef" is looked up as "ABCDEF". A code of the
    // wrong length is answered without a query, with the same empty result as an unknown one.
    QString code = typed.toUpper();
    code.remove(QLatin1Char(' '));
    code.remove(QLatin1Char('-'));
    if (code.size() != codeLength)
        return std::nullopt;
    Recordset rs;
    rs.Open(QStringLiteral("select Kode, Jenis, NIM, Nama, Waktu, Pencetak, Sidik, Isi, Laporan, "
                           "Pilihan from Cetakan where Kode = ?"),
            c, {code});
    if (rs.Eof())
        return std::nullopt;
    Printing p;
    p.code = rs.Text(QStringLiteral("Kode"));
    p.kind = rs.Text(QStringLiteral("Jenis"));
    p.nim = rs.Text(QStringLiteral("NIM"));
    p.name = rs.Text(QStringLiteral("Nama"));
    p.when = fromStoredTime(rs.Text(QStringLiteral("Waktu")));
    p.printedBy = rs.Text(QStringLiteral("Pencetak"));
    p.hash = rs.Text(QStringLiteral("Sidik"));
    p.values = rs.Text(QStringLiteral("Isi"));
    p.report = rs.Text(QStringLiteral("Laporan"));
    p.selection = rs.Text(QStringLiteral("Pilihan"));
    return p;
}

} // namespace tovarin::data::printings
