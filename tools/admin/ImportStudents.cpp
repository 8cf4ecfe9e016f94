#include "ImportStudents.h"

#include "ImportLines.h"
#include "ToolOutput.h"

#include "data/Connection.h"
#include "data/AppFolder.h"
#include "data/DbError.h"
#include "data/Department.h"
#include "data/Backup.h"
#include "masterdata/MahasiswaNumbering.h"
#include "masterdata/MahasiswaStore.h"
#include "sheets/Csv.h"

#include <QStringList>

#include <optional>

using namespace tovarin;

namespace admin {

namespace {

constexpr int maxNameLength = 30; // Mahasiswa.NamaMhs

std::optional<data::Department> departmentOf(const QString& field) {
    const QString text = field.trimmed();
    if (auto d = data::departmentByCode(text.toUpper()))
        return d;
    for (const data::Department& d : data::departments())
        if (d.fullName.compare(text, Qt::CaseInsensitive) == 0)
            return d;
    return std::nullopt;
}

// A first line such as "Jurusan;Nama" names the columns.
bool isHeader(const sheets::CsvRecord& record) {
    if (departmentOf(record.fields.value(0)))
        return false;
    const QString first = record.fields.value(0).trimmed().toLower();
    const QString second = record.fields.value(1).trimmed().toLower();
    static const QStringList words{"jurusan", "departemen", "prodi", "program studi",
                                   "kode jurusan", "kode"};
    return words.contains(first) || second.startsWith(QLatin1String("nama"));
}

// The name as the student screen's name box takes it: every letter upper case.
QString typedName(const QString& field) {
    QString name = field.trimmed();
    for (QChar& c : name)
        c = c.toUpper();
    return name;
}

} // namespace

int importStudents(const QString& folder, const QString& file, bool check) {
    std::vector<sheets::CsvRecord> records;
    if (!readImportFile(file, records))
        return 1;
    if (!records.empty() && !records.front().unclosedQuote && isHeader(records.front()))
        records.erase(records.begin());
    if (records.empty())
        return fail(QStringLiteral("%1 holds no student").arg(file));

    try {
        waitForLocks();
        data::Connection c;
        c.Open(data::connectionStringFor(folder));
        // Every line runs as the screen would register it, inside one
        // transaction; it is kept only when every line was good.
        data::Transaction transaction(c);
        QStringList problems;
        QStringList made;
        // The registration day: the computer's date, or TOVARIN_TODAY for checks.
        const QDate date = data::backup::today();
        for (const sheets::CsvRecord& r : records) {
            if (const QString bad = badText(r); !bad.isEmpty()) {
                problems << QStringLiteral("%1, line %2: %3").arg(file).arg(r.line).arg(bad);
                continue;
            }
            const auto department = departmentOf(r.fields.value(0));
            const QString name = typedName(r.fields.value(1));
            QString why;
            if (!department)
                why = QStringLiteral("unknown department \"%1\" (MI, KA, TK, HT or the full name)")
                          .arg(r.fields.value(0).trimmed());
            else if (name.isEmpty())
                why = QStringLiteral("empty name");
            else if (name.size() > maxNameLength)
                why = QStringLiteral("name longer than %1 characters").arg(maxNameLength);
            QString nim;
            if (why.isEmpty()) {
                nim = masterdata::nextNim(c, *department, date);
                if (nim.isEmpty())
                    why = QStringLiteral("the numbers of %1 for %2 are used up")
                              .arg(department->fullName)
                              .arg(date.year());
            }
            if (!why.isEmpty()) {
                problems << QStringLiteral("%1, line %2: %3").arg(file).arg(r.line).arg(why);
                continue;
            }
            const QString kelas =
                masterdata::classFor(*department, masterdata::studentCount(c, *department));
            masterdata::insertStudent(c, {nim, name, department->fullName, kelas});
            made << QStringLiteral("%1\t%2\t%3\t%4").arg(nim, kelas, name, department->fullName);
        }
        if (!problems.isEmpty()) {
            for (const QString& p : problems)
                err() << p << Qt::endl;
            return fail(QStringLiteral("nothing was stored: %1 bad line(s)").arg(problems.size()));
        }
        for (const QString& m : made)
            out() << m << Qt::endl;
        if (check) {
            out() << made.size() << " student(s) would be added; nothing was stored (--check)"
                  << Qt::endl;
            return 0; // the transaction rolls back
        }
        transaction.commit();
        out() << made.size() << " student(s) added" << Qt::endl;
        return 0;
    } catch (const data::DbError& e) {
        return fail(e);
    }
}

} // namespace admin
