#include "ImportMarks.h"

#include "ImportLines.h"
#include "ToolOutput.h"

#include "data/AppFolder.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/History.h"
#include "data/Recordset.h"
#include "grades/ClassSave.h"
#include "grades/Hitunghasil.h"
#include "sheets/Csv.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <pwd.h>
#include <unistd.h>

using namespace tovarin;

namespace admin {

namespace {

const char* markNames[] = {"absen", "tugas", "UTS", "UAS"};

// A whole number from 0 to 100, as a mark is typed into the grade grid.
bool readMark(const QString& field, int& mark) {
    const QString text = field.trimmed();
    if (text.isEmpty() || text.size() > 3)
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    mark = text.toInt();
    return mark <= 100;
}

// The login name of the computer's user running the tool.
QString computerLogin() {
    if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_name && *user->pw_name)
        return QString::fromLocal8Bit(user->pw_name);
    const QString name = qEnvironmentVariable("USER");
    return name.isEmpty() ? QStringLiteral("uid %1").arg(::geteuid()) : name;
}

QString firstText(data::Connection& c, const QString& sql, const data::Params& params) {
    data::Recordset rs;
    rs.Open(sql, c, params);
    return rs.Eof() ? QString() : rs.Text(rs.FieldNames().value(0));
}

} // namespace

int importMarks(const QString& folder, const QString& file, const QString& kodeMK,
                const QString& kelas, const QString& operatorName, bool check) {
    if (kodeMK.isEmpty() || kelas.isEmpty())
        return fail(QStringLiteral("--kodemk and --kelas are required"));
    std::vector<sheets::CsvRecord> records;
    if (!readImportFile(file, records))
        return 1;
    if (!records.empty() && !records.front().unclosedQuote &&
        records.front().fields.value(0).trimmed().compare(QLatin1String("nim"),
                                                          Qt::CaseInsensitive) == 0)
        records.erase(records.begin());
    if (records.empty())
        return fail(QStringLiteral("%1 holds no marks").arg(file));

    try {
        waitForLocks();
        data::Connection c;
        c.Open(data::connectionStringFor(folder));
        // Who ran it goes with every grade change into the history.
        QString who;
        if (!operatorName.trimmed().isEmpty()) {
            who = firstText(c, QStringLiteral("select NamaOpr from Operator where NamaOpr = ?"),
                            {operatorName.trimmed().toUpper()});
            if (who.isEmpty())
                return fail(QStringLiteral("operator %1 not found (see: tovarin-admin operator "
                                           "list)")
                                .arg(operatorName.trimmed()));
        } else {
            who = computerLogin() + QStringLiteral(" (login komputer)");
        }
        data::history::setOperator(who);
        const QString course = firstText(
            c, QStringLiteral("select KodeMK from MataKuliah where KodeMK = ?"), {kodeMK.trimmed()});
        if (course.isEmpty())
            return fail(QStringLiteral("course %1 is not registered").arg(kodeMK));

        // The class's students, by NIM, with the class as stored.
        QHash<QString, std::pair<QString, QString>> students; // NIM -> (name, class)
        {
            data::Recordset rs;
            rs.Open(QStringLiteral("select NIM, NamaMhs, Kelas from Mahasiswa where Kelas = ?"), c,
                    {kelas.trimmed()});
            for (; !rs.Eof(); rs.MoveNext())
                students.insert(rs.Text(QStringLiteral("NIM")),
                                {rs.Text(QStringLiteral("NamaMhs")), rs.Text(QStringLiteral("Kelas"))});
        }
        if (students.isEmpty())
            return fail(QStringLiteral("class %1 has no students").arg(kelas));
        const QString storedKelas = students.begin()->second;

        // A stored class is updated row by row: a student without a stored
        // row of it would be left out silently.
        QSet<QString> storedRows;
        {
            data::Recordset rs;
            rs.Open(QStringLiteral("select NIM from Nilai where KodeMK = ? and Kelas = ?"), c,
                    {course, storedKelas});
            for (; !rs.Eof(); rs.MoveNext())
                storedRows.insert(rs.Text(QStringLiteral("NIM")));
        }

        QStringList problems;
        QHash<QString, int> seen; // NIM -> line
        std::vector<grades::GradeRow> rows;
        for (const sheets::CsvRecord& r : records) {
            if (const QString bad = badText(r); !bad.isEmpty()) {
                problems << QStringLiteral("%1, line %2: %3").arg(file).arg(r.line).arg(bad);
                continue;
            }
            const QString nim = r.fields.value(0).trimmed();
            QString why;
            int marks[4] = {0, 0, 0, 0};
            if (!students.contains(nim))
                why = QStringLiteral("NIM %1 is not a student of class %2").arg(nim, storedKelas);
            else if (seen.contains(nim))
                why = QStringLiteral("NIM %1 already given on line %2").arg(nim).arg(seen.value(nim));
            else if (!storedRows.isEmpty() && !storedRows.contains(nim))
                why = QStringLiteral("NIM %1 has no stored grade of %2 in %3 to change")
                          .arg(nim, course, storedKelas);
            else if (r.fields.size() < 5)
                why = QStringLiteral("a NIM and four marks expected");
            else
                for (int i = 0; i < 4 && why.isEmpty(); ++i)
                    if (!readMark(r.fields[i + 1], marks[i]))
                        why = QStringLiteral("the %1 mark \"%2\" is not a whole number from 0 to 100")
                                  .arg(QLatin1String(markNames[i]), r.fields[i + 1].trimmed());
            if (!nim.isEmpty() && !seen.contains(nim))
                seen.insert(nim, r.line);
            if (!why.isEmpty()) {
                problems << QStringLiteral("%1, line %2: %3").arg(file).arg(r.line).arg(why);
                continue;
            }
            grades::GradeRow row;
            row.nim = nim;
            row.namaMhs = students.value(nim).first;
            row.absen = marks[0];
            row.tugas = marks[1];
            row.uts = marks[2];
            row.uas = marks[3];
            grades::Hitunghasil(row);
            rows.push_back(row);
        }
        // A course and class without stored grades are stored for the whole
        // class at once, as the grade screen saves every student of the class;
        // a student left out could never be given a grade of it afterwards.
        if (storedRows.isEmpty()) {
            QStringList missing;
            for (auto it = students.cbegin(); it != students.cend(); ++it)
                if (!seen.contains(it.key()))
                    missing << it.key();
            missing.sort();
            if (!missing.isEmpty())
                problems << QStringLiteral("%1: the class's first grades of %2 are stored for all "
                                           "its %3 students; missing: %4")
                                .arg(file, course)
                                .arg(students.size())
                                .arg(missing.join(QStringLiteral(", ")));
        }
        if (!problems.isEmpty()) {
            for (const QString& p : problems)
                err() << p << Qt::endl;
            return fail(QStringLiteral("nothing was stored: %1 bad line(s)").arg(problems.size()));
        }

        data::Transaction transaction(c);
        data::Recordset stored;
        const grades::SaveKind kind = grades::saveClass(c, stored, storedKelas, course, rows);
        for (const grades::GradeRow& row : rows)
            out() << row.nim.toString() << "\t" << row.namaMhs.toString() << "\t"
                  << row.total.toString() << "\t" << row.grade.toString() << "\t"
                  << row.ket.toString() << Qt::endl;
        const QString what = kind == grades::SaveKind::Inserted ? QStringLiteral("inserted")
                                                                 : QStringLiteral("updated");
        if (check) {
            out() << rows.size() << " grade(s) of " << course << " " << storedKelas << " would be "
                  << what << "; nothing was stored (--check)" << Qt::endl;
            return 0; // the transaction rolls back
        }
        transaction.commit();
        out() << rows.size() << " grade(s) of " << course << " " << storedKelas << " " << what
              << Qt::endl;
        return 0;
    } catch (const data::DbError& e) {
        return fail(e);
    }
}

} // namespace admin
