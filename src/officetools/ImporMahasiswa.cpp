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
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace tovarin;
using ui::MessageBox;

ImporMahasiswa::ImporMahasiswa(QWidget* parent) : Screen(parent) {
    setObjectName(QStringLiteral("ImporMahasiswa"));
    setWindowTitle(QStringLiteral("Impor Data Mahasiswa"));

    TxtBerkas = ui::newTextBox(this, "TxtBerkas");
    CmdPilih = ui::newCommandButton(this, "CmdPilih", QStringLiteral("&Pilih..."));
    CmdPeriksa = ui::newCommandButton(this, "CmdPeriksa", QStringLiteral("P&eriksa"));
    CmdSimpan = ui::newCommandButton(this, "CmdSimpan", QStringLiteral("&Simpan"));
    CmdTutup = ui::newCommandButton(this, "CmdTutup", QStringLiteral("&Tutup"));
    LblHasil = ui::newLabel(this, "LblHasil");
    TblMahasiswa = officetools::newResultTable(this, "TblMahasiswa",
                                               {QStringLiteral("Baris"), QStringLiteral("NIM"),
                                                QStringLiteral("Nama"), QStringLiteral("Jurusan"),
                                                QStringLiteral("Kelas")});
    TblSalah = officetools::newResultTable(this, "TblSalah",
                                           {QStringLiteral("Baris"), QStringLiteral("Kesalahan")});
    TblSalah->setMaximumHeight(150);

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
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdPeriksa);
    buttons->addWidget(CmdSimpan);
    buttons->addWidget(CmdTutup);
    layout->addLayout(buttons, 6, 0, 1, 2);
    resize(720, 520);
    ui::centerOnScreen(this);
    ui::closeOnEscape(this);
    setTabOrder(TxtBerkas, CmdPilih);
    setTabOrder(CmdPilih, CmdPeriksa);
    setTabOrder(CmdPeriksa, CmdSimpan);
    setTabOrder(CmdSimpan, CmdTutup);
    setTabOrder(CmdTutup, TblMahasiswa);
    setTabOrder(TblMahasiswa, TblSalah);
    CmdSimpan->setEnabled(false);
    TxtBerkas->setFocus();

    connect(CmdPilih, &QPushButton::clicked, this, [this] {
        officetools::chooseFile(this, TxtBerkas, QStringLiteral("Pilih Berkas Mahasiswa"),
                                QStringLiteral("Berkas data (*.csv *.xlsx);;Semua berkas (*)"));
    });
    connect(TxtBerkas, &QLineEdit::returnPressed, this, &ImporMahasiswa::CmdPeriksa_Click);
    connect(TxtBerkas, &QLineEdit::textChanged, this, [this] { CmdSimpan->setEnabled(false); });
    connect(CmdPeriksa, &QPushButton::clicked, this, &ImporMahasiswa::CmdPeriksa_Click);
    connect(CmdSimpan, &QPushButton::clicked, this, &ImporMahasiswa::CmdSimpan_Click);
    connect(CmdTutup, &QPushButton::clicked, this, &QWidget::close);
}

void ImporMahasiswa::Form_Load() {
    Module1::BukaKoneksi();
}

bool ImporMahasiswa::run(bool store) {
    officetools::clearRows(TblMahasiswa);
    officetools::clearRows(TblSalah);
    LblHasil->clear();
    CmdSimpan->setEnabled(false);
    const QString file = TxtBerkas->text().trimmed();
    if (file.isEmpty()) {
        MessageBox::ok(this, QStringLiteral("Pilih dulu berkas yang akan diimpor"));
        TxtBerkas->setFocus();
        return false;
    }
    std::vector<sheets::CsvRecord> records;
    if (!officetools::readImportLines(this, TxtBerkas, imports::isStudentHeader,
                                      QStringLiteral("Berkas tidak berisi data mahasiswa"),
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
        if (store && result.ok()) {
            transaction.commit();
            stored = true;
        }
    });
    if (!done)
        return false;
    for (const imports::NewStudent& s : result.students)
        officetools::addRow(TblMahasiswa,
                            {QString::number(s.line), s.nim, s.name, s.jurusan, s.kelas});
    for (const imports::BadLine& b : result.bad)
        officetools::addRow(TblSalah, {QString::number(b.line), b.alasan});
    officetools::fitColumns(TblMahasiswa);
    officetools::fitColumns(TblSalah);
    if (stored) {
        LblHasil->setText(QStringLiteral("%1 mahasiswa disimpan").arg(result.students.size()));
        return true;
    }
    if (!result.bad.empty()) {
        LblHasil->setText(
            QStringLiteral("%1 baris salah; tidak ada yang dapat disimpan").arg(result.bad.size()));
        TblSalah->setFocus();
        return false;
    }
    LblHasil->setText(QStringLiteral("%1 mahasiswa siap disimpan").arg(result.students.size()));
    CmdSimpan->setEnabled(true);
    CmdSimpan->setFocus();
    return true;
}

void ImporMahasiswa::CmdPeriksa_Click() {
    run(false);
}

void ImporMahasiswa::CmdSimpan_Click() {
    if (run(true))
        MessageBox::ok(this, LblHasil->text());
}
