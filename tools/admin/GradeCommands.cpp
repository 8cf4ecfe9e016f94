/*
 * Runs the commands for academic periods and final grades on the database found through the
 * application folder. Each command opens its own connection, hands the act to
 * grades/GradeLifecycle.h and prints the outcome. For the acts on grades, the operator is settled
 * first and entered in the history before the lifecycle call, so a refused operator ends the
 * command before any grade is touched. A DbError thrown on the way is caught in the command itself
 * and becomes a message and an exit status through fail.
 */
#include "GradeCommands.h"

#include "ToolOutput.h"

#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/History.h"
#include "data/Recordset.h"
#include "grades/GradeLifecycle.h"

#include <QStringList>

namespace admin {

namespace lifecycle = tovarin::grades::lifecycle;
namespace data = tovarin::data;

namespace {

// The operator the act is recorded under: one of Operator; with
// `administrator`, an ADMINISTRATOR (the file has no roles: the tool
// decides, as the program does). Empty after saying why not.
QString actingOperator(data::Connection& c, const QString& name, bool administrator) {
    // A name of blanks counts as none. Where no administrator is needed, the computer login stands
    // in, marked so that it can be told from an operator of the database.
    if (name.trimmed().isEmpty()) {
        if (!administrator)
            return computerLogin() + QStringLiteral(" (login komputer)");
        fail(QStringLiteral("--operator NAMA wajib diisi: hanya ADMINISTRATOR yang boleh "
                            "mengesahkan, membuka kembali atau memperbaiki nilai"));
        return {};
    }
    data::Recordset rs;
    // The name is looked up trimmed and in capitals: " budi " searches for BUDI.
    rs.Open(QStringLiteral("select NamaOpr, Status from Operator where NamaOpr = ?"), c,
            {name.trimmed().toUpper()});
    if (rs.Eof()) {
        fail(QStringLiteral("operator %1 tidak ada (lihat: tovarin-admin operator list)")
                 .arg(name.trimmed()));
        return {};
    }
    // The comparison is exact, so a Status in other letters or with extra blanks is refused too.
    if (administrator && rs.Text(QStringLiteral("Status")) != QLatin1String("ADMINISTRATOR")) {
        fail(QStringLiteral("operator %1 bukan ADMINISTRATOR").arg(rs.Text("NamaOpr")));
        return {};
    }
    // The spelling stored in the table goes back, not the one typed.
    return rs.Text(QStringLiteral("NamaOpr"));
}

// Throws instead of returning an empty code, so no act runs without a period: the caller's catch
// prints the message and ends the command.
QString currentCode(data::Connection& c) {
    const std::optional<lifecycle::Period> p = lifecycle::currentPeriod(c);
    if (!p)
        throw data::DbError(data::DbError::Kind::Usage, QStringLiteral("Periode"),
                            QStringLiteral("belum ada periode berjalan (tovarin-admin period "
                                           "set KODE)"));
    return p->kode;
}

} // namespace

int period(const QString& folder, const QStringList& words) {
    try {
        data::Connection c;
        c.Open(data::connectionStringFor(folder));
        // value(0) gives an empty string for an empty list, so a bare "period" passes both
        // comparisons and reaches the listing below.
        if (words.value(0) == QLatin1String("add")) {
            // Five words are "add" itself and its four values; a name of several words must
            // therefore arrive as one quoted argument.
            if (words.size() != 5)
                return fail(QStringLiteral("pemakaian: tovarin-admin period add KODE NAMA MULAI "
                                           "SELESAI"));
            lifecycle::savePeriod(c, {words[1], words[2], words[3], words[4]});
            out() << "periode " << words[1] << " disimpan" << Qt::endl;
            return 0;
        }
        if (words.value(0) == QLatin1String("set")) {
            if (words.size() != 2)
                return fail(QStringLiteral("pemakaian: tovarin-admin period set KODE"));
            lifecycle::makeCurrent(c, words[1]);
            out() << "periode berjalan: " << lifecycle::periodCaption(c) << Qt::endl;
            return 0;
        }
        if (!words.isEmpty())
            return fail(QStringLiteral("pemakaian: tovarin-admin period [add KODE NAMA MULAI "
                                       "SELESAI | set KODE]"));
        // Reached only without words, as anything else has returned above. The asterisk marks a
        // period whose aktif is set.
        for (const lifecycle::Period& p : lifecycle::periods(c))
            out() << (p.aktif ? "* " : "  ") << p.kode << "\t" << p.nama << "\t" << p.mulai << "\t"
                  << p.selesai << Qt::endl;
        return 0;
    } catch (const data::DbError& e) {
        return fail(e);
    }
}

int classState(const QString& folder, const QString& act, const GradeOptions& o) {
    // --all counts for validate alone; with submit or reopen it changes nothing, and the course
    // and class must still be given.
    const bool wholePeriod = o.all && act == QLatin1String("validate");
    if (!wholePeriod && (o.kodeMK.isEmpty() || o.kelas.isEmpty()))
        return fail(QStringLiteral("--kodemk dan --kelas wajib diisi"));
    try {
        data::Connection c;
        c.Open(data::connectionStringFor(folder));
        const bool submitting = act == QLatin1String("submit");
        // Submitting is open to a plain operator or the computer login, the other acts to an
        // ADMINISTRATOR. An empty result means the reason is already on standard error, so only
        // the status is returned.
        const QString who = actingOperator(c, o.operatorName, !submitting);
        if (who.isEmpty())
            return 1;
        data::history::setOperator(who);
        // Read once, so that the act and the state printed after it speak of the same period.
        const QString periode = currentCode(c);
        if (wholePeriod) {
            const int validated = lifecycle::validatePeriod(c, periode, who);
            out() << validated << " mata kuliah dan kelas periode " << periode
                  << " disahkan (yang nilainya belum lengkap tetap diajukan)" << Qt::endl;
            return 0;
        }
        // " ti-1a " becomes "TI-1A", and this form is used for the act as well as for reading the
        // state back.
        const QString kelas = o.kelas.trimmed().toUpper();
        if (submitting)
            lifecycle::submit(c, periode, o.kodeMK, kelas, who);
        else if (act == QLatin1String("validate"))
            lifecycle::validate(c, periode, o.kodeMK, kelas, who);
        else
            lifecycle::reopen(c, periode, o.kodeMK, kelas, who, o.reason);
        // The state is read back from the database after the act, not assumed from the command's
        // name.
        out() << "nilai " << o.kodeMK << " " << kelas << " periode " << periode << ": "
              << lifecycle::stateText(lifecycle::stateOf(c, periode, o.kodeMK, kelas).state)
              << Qt::endl;
        return 0;
    } catch (const data::DbError& e) {
        return fail(e);
    }
}

int correct(const QString& folder, const GradeOptions& o) {
    // "80,75,70,90" gives four parts. Empty parts are kept, so "80,,70,90" also counts four and
    // goes on to the lifecycle with an empty second mark.
    const QStringList marks = o.marks.split(QLatin1Char(','));
    if (o.nim.isEmpty() || o.kodeMK.isEmpty() || marks.size() != 4)
        return fail(QStringLiteral("--nim, --kodemk dan --marks ABSEN,TUGAS,UTS,UAS wajib diisi"));
    try {
        data::Connection c;
        c.Open(data::connectionStringFor(folder));
        const QString who = actingOperator(c, o.operatorName, true);
        if (who.isEmpty())
            return 1;
        data::history::setOperator(who);
        lifecycle::correct(c, {o.nim, o.kodeMK, marks[0], marks[1], marks[2], marks[3], o.reason},
                           who);
        data::Recordset rs;
        // A course may have rows in several periods; the descending order puts the highest Periode
        // first, and the printed line comes from that row.
        rs.Open(QStringLiteral("select Total, Grade, Ket from Nilai where NIM = ? and KodeMK = ? "
                               "order by Periode desc"),
                c, {o.nim, o.kodeMK});
        out() << "nilai " << o.nim << " " << o.kodeMK << " diperbaiki: " << rs.Text("Total") << " "
              << rs.Text("Grade") << " " << rs.Text("Ket") << Qt::endl;
        return 0;
    } catch (const data::DbError& e) {
        return fail(e);
    }
}

} // namespace admin
