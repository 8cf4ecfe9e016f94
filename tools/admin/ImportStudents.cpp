/*
 * Registers new students from a file, all of them or none. The records are read before the
 * database is opened, then addStudents works through them inside one transaction and returns both
 * the students made and the bad lines. The commit is reached only without bad lines and without
 * --check; leaving the block earlier undoes the work.
 */
#include "ImportStudents.h"

#include "ToolOutput.h"

#include "data/AppFolder.h"
#include "data/Backup.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "imports/StudentImport.h"
#include "sheets/Sheet.h"

using namespace tovarin;

namespace admin {

int importStudents(const QString& folder, const QString& file, bool check) {
    std::vector<sheets::CsvRecord> records;
    try {
        records = imports::readImportFile(file, imports::isStudentHeader);
    } catch (const sheets::SheetError& e) {
        return fail(e.message());
    }
    if (records.empty())
        return fail(QStringLiteral("%1 tidak berisi mahasiswa").arg(file));

    try {
        imports::waitForLocks();
        data::Connection c;
        c.Open(data::connectionStringFor(folder));
        // Every line runs as the screen would register it, inside one
        // transaction; it is kept only when every line was good.
        data::Transaction transaction(c);
        // The registration day: the computer's date, or TOVARIN_TODAY for checks.
        const imports::StudentImport result =
            imports::addStudents(c, records, data::backup::today());
        // By now the good lines may have been carried out within the transaction. Returning
        // without a commit takes them back: with 30 lines and one bad, none of the other 29
        // remains.
        if (!result.ok()) {
            for (const imports::BadLine& b : result.bad)
                err() << QStringLiteral("%1, baris %2: %3").arg(file).arg(b.line).arg(b.alasan)
                      << Qt::endl;
            return fail(
                QStringLiteral("tidak ada yang disimpan: %1 baris salah").arg(result.bad.size()));
        }
        // Printed before the commit and for --check alike, so the numbers shown there are those
        // made inside the transaction.
        for (const imports::NewStudent& s : result.students)
            out() << QStringLiteral("%1\t%2\t%3\t%4").arg(s.nim, s.kelas, s.name, s.jurusan)
                  << Qt::endl;
        if (check) {
            out() << result.students.size()
                  << " mahasiswa akan ditambahkan; tidak ada yang disimpan (--check)" << Qt::endl;
            return 0; // the transaction rolls back
        }
        // Must come before the message below, which would otherwise report students that a failing
        // commit did not keep.
        transaction.commit();
        out() << result.students.size() << " mahasiswa ditambahkan" << Qt::endl;
        return 0;
    } catch (const data::DbError& e) {
        return fail(e);
    }
}

} // namespace admin
