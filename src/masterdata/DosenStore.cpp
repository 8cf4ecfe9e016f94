#include "DosenStore.h"

#include "data/Connection.h"

#include <optional>

namespace tovarin::masterdata {

using data::Connection;
using data::Transaction;

namespace {

// Runs `write` in a transaction of its own unless the caller has one open.
template <typename Write>
void inOneTransaction(Connection& connection, Write write) {
    std::optional<Transaction> own;
    if (!connection.InTransaction())
        own.emplace(connection);
    write();
    if (own)
        own->commit();
}

void insertAssignments(Connection& c, const QString& kodeDsn,
                       const QList<Assignment>& assignments) {
    for (const Assignment& a : assignments) {
        if (a.kodeMK.trimmed().isEmpty())
            continue;
        c.Execute(QStringLiteral("insert into DETAILDOSEN (kodedsn, kodemk, kelas) values (?, ?, ?)"),
                  {kodeDsn, a.kodeMK, a.kelas});
    }
}

} // namespace

void insertLecturer(Connection& c, const QString& kodeDsn, const QString& namaDsn,
                    const QList<Assignment>& assignments) {
    inOneTransaction(c, [&] {
        c.Execute(QStringLiteral("insert into Dosen (KodeDsn, NamaDsn) values (?, ?)"),
                  {kodeDsn, namaDsn});
        insertAssignments(c, kodeDsn, assignments);
    });
}

void updateLecturer(Connection& c, const QString& kodeDsn, const QString& namaDsn,
                    const QList<Assignment>& assignments) {
    inOneTransaction(c, [&] {
        c.Execute(QStringLiteral("update Dosen set NamaDsn = ? where KodeDsn = ?"),
                  {namaDsn, kodeDsn});
        c.Execute(QStringLiteral("delete * from DETAILDOSEN where kodedsn = ?"), {kodeDsn});
        insertAssignments(c, kodeDsn, assignments);
    });
}

void deleteLecturer(Connection& c, const QString& kodeDsn) {
    inOneTransaction(c, [&] {
        c.Execute(QStringLiteral("delete * from Dosen where kodedsn = ?"), {kodeDsn});
        c.Execute(QStringLiteral("delete * from DETAILDOSEN where kodedsn = ?"), {kodeDsn});
    });
}

void deleteLecturerCourse(Connection& c, const QString& kodeDsn, const QString& kodeMK) {
    c.Execute(QStringLiteral("delete * from DETAILDOSEN where kodemk = ? and kodedsn = ?"),
              {kodeMK, kodeDsn});
}

} // namespace tovarin::masterdata
