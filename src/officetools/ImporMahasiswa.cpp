/*
 * Turns the lines of a file into newly registered students. Pressing either command button of the
 * base class ends in run(), which reads the file, registers the records inside a transaction, and
 * fills one table with the students and another with the bad lines. A check and a store take the
 * same path and differ in whether the transaction is committed. Form_Load has to come first, since
 * run() works on the shared Module1::Conn.
 */
#include "ImporMahasiswa.h"

#include "ResultTable.h"

#include "data/Backup.h"
#include "imports/StudentImport.h"
#include "sheets/Sheet.h"
#include "shell/core/Module1.h"
#include "toolkit/BusyWork.h"
#include "toolkit/Controls.h"
#include "toolkit/Guard.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Window.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace tovarin;
using ui::MessageBox;

ImporMahasiswa::ImporMahasiswa(QWidget* parent)
    : ImportScreen(parent, "ImporMahasiswa", QStringLiteral("Impor Data Mahasiswa"),
                   QStringLiteral("Pilih Berkas Mahasiswa")) {
    // The column order here must match the order of the cells that run() adds: line number, NIM,
    // name, department, class.
    TblMahasiswa = officetools::newResultTable(this, "TblMahasiswa",
                                               {QStringLiteral("Baris"), QStringLiteral("NIM"),
                                                QStringLiteral("Nama"), QStringLiteral("Jurusan"),
                                                QStringLiteral("Kelas")});
    TblSalah->setMaximumHeight(150);

    // The file box, buttons, result line and TblSalah were already made by the base constructor;
    // they get their places here.
    auto* layout = new QGridLayout(this);
    layout->addWidget(
        ui::newLabel(this, "LblBerkas", QStringLiteral("Berkas CSV atau Excel (jurusan dan nama)")),
        0, 0, 1, 2);
    layout->addWidget(TxtBerkas, 1, 0);
    layout->addWidget(CmdPilih, 1, 1);
    layout->addWidget(LblHasil, 2, 0, 1, 2);
    layout->addWidget(TblMahasiswa, 3, 0, 1, 2);
    layout->addWidget(ui::newLabel(this, "LblSalah", QStringLiteral("Baris yang salah")), 4, 0, 1,
                      2);
    layout->addWidget(TblSalah, 5, 0, 1, 2);
    layout->addLayout(commandRow(), 6, 0, 1, 2);
    resize(720, 520);
    ui::centerOnScreen(this);
    ui::closeOnEscape(this);
    ui::orderTabs({TxtBerkas, CmdPilih, CmdPeriksa, CmdSimpan, CmdTutup, TblMahasiswa, TblSalah});
    TxtBerkas->setFocus();
}

void ImporMahasiswa::Form_Load() {
    Module1::BukaKoneksi();
}

bool ImporMahasiswa::run(bool store) {
    clearResults({TblMahasiswa, TblSalah});
    const QString file = TxtBerkas->text().trimmed();
    if (file.isEmpty()) {
        MessageBox::ok(this, QStringLiteral("Pilih dulu berkas yang akan diimpor"));
        TxtBerkas->setFocus();
        return false;
    }
    std::vector<sheets::CsvRecord> records;
    // When reading fails, the tables stay empty and "Simpan" stays disabled, because clearResults
    // has already run.
    if (!readLines(imports::isStudentHeader, QStringLiteral("Berkas tidak berisi data mahasiswa"),
                   records))
        return false;
    imports::StudentImport result;
    bool stored = false;
    const bool done = ui::guarded(this, [&] {
        ui::BusyWork busy(this, QStringLiteral("Sedang memeriksa data mahasiswa..."));
        // Every line is registered as the student screen would, inside one
        // transaction, so that numbers and classes follow one another; it is
        // kept only by "Simpan" and only when no line was bad.
        data::Transaction transaction(*Module1::Conn);
        result = imports::addStudents(*Module1::Conn, records, data::backup::today());
        // The file is read anew for a store, so it may differ from what was checked; ok()
        // therefore decides again.
        if (store && result.ok()) {
            transaction.commit();
            stored = true;
        }
    });
    // After an error nothing is listed, so a half-made result is not mistaken for a check.
    if (!done)
        return false;
    for (const imports::NewStudent& s : result.students)
        officetools::addRow(TblMahasiswa,
                            {QString::number(s.line), s.nim, s.name, s.jurusan, s.kelas});
    for (const imports::BadLine& b : result.bad)
        officetools::addRow(TblSalah, {QString::number(b.line), b.alasan});
    officetools::fitColumns(TblMahasiswa);
    officetools::fitColumns(TblSalah);
    // With three students and no bad line, a check says "3 mahasiswa siap disimpan" and a store "3
    // mahasiswa disimpan".
    return showOutcome(
        stored, !result.bad.empty(),
        QStringLiteral("%1 mahasiswa disimpan").arg(result.students.size()),
        QStringLiteral("%1 baris salah; tidak ada yang dapat disimpan").arg(result.bad.size()),
        QStringLiteral("%1 mahasiswa siap disimpan").arg(result.students.size()));
}
