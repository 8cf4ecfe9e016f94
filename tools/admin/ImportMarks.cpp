/*
 * Stores the marks of one course and class from a file, or with --check only shows what storing
 * them would give. The file is read in full before the database is opened, then the lines are
 * checked together, and only a file without a bad line reaches the store. The store runs inside a
 * transaction under a hold on the class, and the operator's name is set for the history before
 * that. Each way out before the commit leaves the grades as they were.
 */
#include "ImportMarks.h"

#include "ToolOutput.h"

#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/History.h"
#include "data/Recordset.h"
#include "imports/MarkImport.h"
#include "sheets/Sheet.h"

using namespace tovarin;

namespace admin {

int importMarks(const QString& folder, const QString& file, const QString& kodeMK,
                const QString& kelas, const QString& operatorName, bool check) {
    if (kodeMK.isEmpty() || kelas.isEmpty())
        return fail(QStringLiteral("--kodemk dan --kelas harus diisi"));
    std::vector<sheets::CsvRecord> records;
    try {
        records = imports::readImportFile(file, imports::isMarkHeader);
    } catch (const sheets::SheetError& e) {
        return fail(e.message());
    }
    if (records.empty())
        return fail(QStringLiteral("%1 tidak berisi nilai").arg(file));

    try {
        imports::waitForLocks();
        data::Connection c;
        c.Open(data::connectionStringFor(folder));
        // Who ran it goes with every grade change into the history.
        QString who;
        // The operator is optional here and needs no particular status, but a name that is given
        // must exist: a typing error ends the import and does not fall back to the computer login.
        if (!operatorName.trimmed().isEmpty()) {
            data::Recordset rs;
            rs.Open(QStringLiteral("select NamaOpr from Operator where NamaOpr = ?"), c,
                    {operatorName.trimmed().toUpper()});
            if (rs.Eof())
                return fail(QStringLiteral("operator %1 tidak ditemukan (lihat: tovarin-admin "
                                           "operator list)")
                                .arg(operatorName.trimmed()));
            who = rs.Text(QStringLiteral("NamaOpr"));
        } else {
            who = computerLogin() + QStringLiteral(" (login komputer)");
        }
        data::history::setOperator(who);

        const imports::MarkImport marks = imports::checkMarks(c, records, kodeMK, kelas);
        // The bad lines are all printed before giving up, so the file can be corrected in one go.
        if (!marks.bad.empty()) {
            for (const imports::BadLine& b : marks.bad)
                err()
                    << (b.line
                            ? QStringLiteral("%1, baris %2: %3").arg(file).arg(b.line).arg(b.alasan)
                            : QStringLiteral("%1: %2").arg(file, b.alasan))
                    << Qt::endl;
            return fail(
                QStringLiteral("tidak ada yang disimpan: %1 baris salah").arg(marks.bad.size()));
        }

        // Declared before the transaction and therefore destroyed after it: the class stays held
        // until the commit or rollback is over. Swapping the two lines would let go of the class
        // while the changes are still open.
        const imports::ClassHold hold(c, marks.kelas, marks.kodeMK);
        data::Transaction transaction(c);
        // The store also runs for --check, so the preview has passed through the same statements
        // as a real import, and kind tells whether rows were added or changed.
        const grades::SaveKind kind = imports::storeMarks(c, marks);
        for (const grades::GradeRow& row : marks.rows)
            out() << row.nim.toString() << "\t" << row.namaMhs.toString() << "\t"
                  << row.total.toString() << "\t" << row.grade.toString() << "\t"
                  << row.ket.toString() << Qt::endl;
        const QString what = kind == grades::SaveKind::Inserted ? QStringLiteral("ditambahkan")
                                                                : QStringLiteral("diubah");
        if (check) {
            out() << marks.rows.size() << " nilai " << marks.kodeMK << " " << marks.kelas
                  << " akan " << what << "; tidak ada yang disimpan (--check)" << Qt::endl;
            return 0; // the transaction rolls back
        }
        // The success line comes after the commit, so a commit that throws ends in the catch below
        // with nothing reported as stored.
        transaction.commit();
        out() << marks.rows.size() << " nilai " << marks.kodeMK << " " << marks.kelas << " " << what
              << Qt::endl;
        return 0;
    } catch (const imports::ImportError& e) {
        return fail(indented(e.alasan()));
    } catch (const data::DbError& e) {
        return fail(e);
    }
}

} // namespace admin
