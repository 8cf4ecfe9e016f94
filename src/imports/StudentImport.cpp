#include "StudentImport.h"

#include "data/Connection.h"
#include "data/Department.h"
#include "masterdata/MahasiswaNumbering.h"
#include "masterdata/MahasiswaStore.h"

#include <QHash>
#include <QStringList>

#include <optional>

namespace tovarin::imports {

namespace {

std::optional<data::Department> departmentOf(const QString& field) {
    // The code is tried first, in upper case, so "mi" finds MI; then the full name in any letter
    // case.
    const QString text = field.trimmed();
    if (auto d = data::departmentByCode(text.toUpper()))
        return d;
    for (const data::Department& d : data::departments())
        if (d.fullName.compare(text, Qt::CaseInsensitive) == 0)
            return d;
    return std::nullopt;
}

// The name as the student screen's name box takes it: every letter upper case.
QString typedName(const QString& field) {
    // Converting character by character keeps the length, whereas QString::toUpper can lengthen a
    // text ("ß" becomes "SS").
    QString name = field.trimmed();
    for (QChar& c : name)
        c = c.toUpper();
    return name;
}

} // namespace

bool isStudentHeader(const sheets::CsvRecord& record) {
    // A known department makes the line data whatever follows, so a first student named "Namara"
    // is not taken for a heading.
    if (departmentOf(record.fields.value(0)))
        return false;
    const QString first = record.fields.value(0).trimmed().toLower();
    const QString second = record.fields.value(1).trimmed().toLower();
    static const QStringList words{"jurusan",       "departemen",   "prodi",
                                   "program studi", "kode jurusan", "kode"};
    return words.contains(first) || second.startsWith(QLatin1String("nama"));
}

StudentImport addStudents(data::Connection& c, const std::vector<sheets::CsvRecord>& records,
                          const QDate& date) {
    StudentImport result;
    // A large file is bad lines nearly all (a department has 999 numbers a
    // year): room for one a line spares the copies of a growing list.
    result.bad.reserve(records.size());
    // A department whose numbers ran out stays so for the rest of the file:
    // nothing more is stored for it. Its lines share the one reason.
    QHash<QString, BadLine> usedUp;
    for (const sheets::CsvRecord& r : records) {
        if (BadLine bad = badText(r); !bad.alasan.isEmpty()) {
            result.bad.push_back(bad);
            continue;
        }
        const auto department = departmentOf(r.fields.value(0));
        const QString name = typedName(r.fields.value(1));
        BadLine bad{r.line, {}};
        if (!department) {
            const QString given = r.fields.value(0).trimmed();
            bad.alasan = QStringLiteral("jurusan \"%1\" tidak dikenal (MI, KA, TK, HT atau nama "
                                        "lengkapnya)")
                             .arg(given);
        } else if (name.isEmpty()) {
            bad.alasan = QStringLiteral("nama kosong");
        } else if (characterCount(name) > maxNameLength) {
            bad.alasan = QStringLiteral("nama lebih dari %1 karakter").arg(maxNameLength);
        }
        QString nim;
        if (bad.alasan.isEmpty()) {
            if (const auto known = usedUp.constFind(department->code); known != usedUp.cend())
                bad = {r.line, known->alasan};
            else
                nim = masterdata::nextNim(c, *department, date);
            if (nim.isEmpty() && bad.alasan.isEmpty()) {
                bad.alasan = QStringLiteral("nomor mahasiswa %1 tahun %2 sudah habis")
                                 .arg(department->fullName)
                                 .arg(date.year());
                usedUp.insert(department->code, bad);
            }
        }
        if (!bad.alasan.isEmpty()) {
            result.bad.push_back(bad);
            continue;
        }
        const QString kelas =
            masterdata::classFor(*department, masterdata::studentCount(c, *department));
        masterdata::insertStudent(c, {nim, name, department->fullName, kelas});
        result.students.push_back({r.line, nim, name, department->fullName, kelas});
    }
    return result;
}

} // namespace tovarin::imports
