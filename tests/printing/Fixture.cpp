#include "Fixture.h"

#include "printing/Engine.h"

#include <QDir>
#include <QFile>

namespace tovarin::test {

void fillCollege(const TestFolder& f) {
    const QString mhs = QStringLiteral("insert into Mahasiswa (NIM, NamaMhs, Jurusan, Kelas, SMT1) "
                                       "values (?, ?, ?, ?, 1)");
    f.exec(mhs, {"2501001", "ANDI", "MANAJEMEN INFORMATIKA", "MI1A"});
    f.exec(mhs, {"2501002", "BUDI O'NEIL", "MANAJEMEN INFORMATIKA", "MI1A"});
    f.exec(mhs, {"2501003", "CITRA", "MANAJEMEN INFORMATIKA", "MI1B"});
    f.exec(mhs, {"2502001", "DEWI", "KOMPUTER AKUNTANSI", "KA1A"});
    f.exec(mhs, {"2502002", "EKO", "KOMPUTER AKUNTANSI", "KA1A"});
    const QString mk = QStringLiteral("insert into MataKuliah values (?, ?, ?, ?)");
    f.exec(mk, {"1101", "ALGORITMA", 3, "1"});
    f.exec(mk, {"1102", "BAHASA INGGRIS", 2, "1"});
    f.exec(mk, {"1201", "STRUKTUR DATA", 3, "2"});
    f.exec(mk, {"2101", "AKUNTANSI I", 3, "1"});
    f.exec(mk, {"2201", "AKUNTANSI BIAYA", 2, "2"});
    const QString nilai = QStringLiteral("insert into Nilai (Kelas, KodeMK, NIM, NamaMhs, Absen, "
                                         "Tugas, UTS, UAS, Total, Grade, Ket) "
                                         "values (?, ?, ?, ?, 80, 80, 80, 80, ?, ?, ?)");
    f.exec(nilai, {"MI1A", "1101", "2501001", "ANDI", 85, "A", "MEMUASKAN"});
    f.exec(nilai, {"MI1A", "1102", "2501001", "ANDI", 30, "E", "GAGAL"});
    f.exec(nilai, {"MI1A", "1201", "2501001", "ANDI", 65, "C", "CUKUP"});
    f.exec(nilai, {"MI1A", "1101", "2501002", "BUDI O'NEIL", 50, "D", "KURANG"});
    f.exec(nilai, {"MI1A", "1102", "2501002", "BUDI O'NEIL", 75, "B", "BAIK"});
    f.exec(nilai, {"MI1B", "1101", "2501003", "CITRA", 72, "B", "BAIK"});
    f.exec(nilai, {"KA1A", "2101", "2502001", "DEWI", 70, "B", "BAIK"});
    f.exec(nilai, {"KA1A", "2201", "2502001", "DEWI", 55, "D", "KURANG"});
    f.exec(nilai, {"KA1A", "2101", "2502002", "EKO", 90, "A", "MEMUASKAN"});
    const QString her = QStringLiteral("insert into PesertaHer (Nim, KodeMK) values (?, ?)");
    f.exec(her, {"2501001", "1102"});
    f.exec(her, {"2501001", "1102"});
    f.exec(her, {"2501002", "1101"});
    f.exec(her, {"2502001", "2201"});
    f.exec(QStringLiteral("insert into NilaiHer (KodeMK, NIM, Nilai) values (?, ?, ?)"),
           {"1102", "2501001", 70});
}

// An existing file of that name is replaced. The file closes when the function returns, so a build
// may follow at once.
void writeFile(const TestFolder& folder, const QString& name, const QString& text) {
    QFile file(QDir(folder.path()).filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    file.write(text.toUtf8());
}

void copyShippedReports(const TestFolder& folder) {
    const QDir source(qEnvironmentVariable("TOVARIN_SOURCE_DIR") + QStringLiteral("/reports"));
    const QStringList files =
        source.entryList({QStringLiteral("*.rpt"), QStringLiteral("*.txt")}, QDir::Files);
    // An unset variable leaves the path at /reports, and normally ends here.
    if (files.isEmpty())
        qFatal("no report files in %s", qPrintable(source.path()));
    for (const QString& name : files)
        QFile::copy(source.filePath(name), QDir(folder.path()).filePath(name));
}

std::shared_ptr<const printing::Document> build(const TestFolder& folder, const QString& report,
                                                const QString& formula) {
    printing::ReportRequest request;
    request.reportFile = folder.path() + QStringLiteral("\\") + report;
    request.formula = formula;
    // A fixed date keeps dated output the same on whatever day the tests run.
    request.date = QDate(2026, 8, 17);
    return printing::buildReport(request);
}

// Field names are first resolved to column numbers, then read for each detail placement. The page
// counts from 0 and must exist. "Nilai.NIM/Nilai.KodeMK" gives entries such as "2501001/1101".
QStringList detailValues(const printing::Document& doc, int page, const QString& fields) {
    std::vector<int> columns;
    for (const QString& field : fields.split(QLatin1Char('/'))) {
        int column = -1;
        for (size_t i = 0; i < doc.report.fields.size(); ++i)
            if (doc.report.fields[i].written().compare(field, Qt::CaseInsensitive) == 0)
                column = int(i);
        if (column < 0)
            qFatal("field %s is not in the report", qPrintable(field));
        columns.push_back(column);
    }
    QStringList values;
    for (const printing::Placement& p : doc.pages[size_t(page)].items) {
        // Headers and footers are placements too, but stand for no record of their own.
        if (doc.report.bands[size_t(p.band)].kind != printing::Band::Kind::Detail)
            continue;
        QStringList parts;
        for (int c : columns)
            parts << doc.rows.at(p.row, c).toString();
        values << parts.join(QLatin1Char('/'));
    }
    return values;
}

} // namespace tovarin::test
