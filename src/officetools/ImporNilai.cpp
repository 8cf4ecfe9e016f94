/*
 * Imports the marks of one class, chosen through three dependent boxes: the lecturer fills the
 * courses, and the course fills the classes. run() first makes sure of the choices, then reads the
 * file, checks its marks against the course and class, and for a store writes them in a
 * transaction while holding the class. The checked marks outlive the guarded block, so the tables
 * are filled from them whether they were stored, found bad or refused because the class is in use.
 * Changing a choice disables "Simpan" until the next check.
 */
#include "ImporNilai.h"

#include "ResultTable.h"

#include "grades/Teaching.h"
#include "imports/MarkImport.h"
#include "sheets/Sheet.h"
#include "shell/core/Module1.h"
#include "toolkit/BusyWork.h"
#include "toolkit/CodedEntry.h"
#include "toolkit/ComboBox.h"
#include "toolkit/Controls.h"
#include "toolkit/Guard.h"
#include "toolkit/ListEntry.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace tovarin;
using ui::MessageBox;

namespace {

// Adding the first item to an empty combo box makes Qt select it. Index -1 undoes that and the
// edit text is blanked, so the operator has to choose and no default slips through.
void emptyText(QComboBox* box) {
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

// A number as the reports print it, with a decimal comma.
QString number(const QVariant& v, int decimals = 0) {
    // A null mark gives an empty cell, which keeps it apart from a mark of 0. With two decimals
    // 78.5 becomes "78.50" and then "78,50".
    return v.isNull() ? QString()
                      : QString::number(v.toDouble(), 'f', decimals)
                            .replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

ImporNilai::ImporNilai(QWidget* parent)
    : ImportScreen(parent, "ImporNilai", QStringLiteral("Impor Nilai"),
                   QStringLiteral("Pilih Berkas Nilai")) {
    Combo1 = ui::newComboBox(this, "Combo1");
    Combo1->setMinimumWidth(360);
    Combo2 = ui::newComboBox(this, "Combo2");
    Combo2->setMinimumWidth(360);
    Combo3 = ui::newComboBox(this, "Combo3");
    Combo3->setMinimumWidth(120);
    // The ten headings follow the order of the cells added in run(); a change to one needs the
    // same change to the other.
    TblNilai = officetools::newResultTable(this, "TblNilai",
                                           {QStringLiteral("Baris"), QStringLiteral("NIM"),
                                            QStringLiteral("Nama"), QStringLiteral("Absen"),
                                            QStringLiteral("Tugas"), QStringLiteral("UTS"),
                                            QStringLiteral("UAS"), QStringLiteral("Total"),
                                            QStringLiteral("Grade"), QStringLiteral("Keterangan")});
    TblKurang = officetools::newResultTable(this, "TblKurang", {QStringLiteral("Mahasiswa")});
    TblKurang->setMaximumHeight(120);
    TblSalah->setMaximumHeight(120);

    auto* layout = new QGridLayout(this);
    layout->addWidget(ui::newLabel(this, "Label6", QStringLiteral("Dosen")), 0, 0);
    layout->addWidget(Combo1, 0, 1, 1, 2);
    layout->addWidget(ui::newLabel(this, "Label7", QStringLiteral("Mata Kuliah")), 1, 0);
    layout->addWidget(Combo2, 1, 1, 1, 2);
    layout->addWidget(ui::newLabel(this, "Label8", QStringLiteral("Kelas")), 2, 0);
    layout->addWidget(Combo3, 2, 1, 1, 2, Qt::AlignLeft);
    layout->addWidget(ui::newLabel(this, "LblBerkas", QStringLiteral("Berkas CSV atau Excel")), 3,
                      0);
    layout->addWidget(TxtBerkas, 3, 1);
    layout->addWidget(CmdPilih, 3, 2);
    layout->addWidget(LblHasil, 4, 0, 1, 3);
    layout->addWidget(TblNilai, 5, 0, 1, 3);
    auto* below = new QHBoxLayout;
    auto* missing = new QVBoxLayout;
    missing->addWidget(ui::newLabel(this, "LblKurang",
                                    QStringLiteral("Mahasiswa kelas yang tidak ada di berkas")));
    missing->addWidget(TblKurang);
    auto* bad = new QVBoxLayout;
    bad->addWidget(ui::newLabel(this, "LblSalah", QStringLiteral("Baris yang salah")));
    bad->addWidget(TblSalah);
    below->addLayout(missing, 1);
    below->addLayout(bad, 2);
    layout->addLayout(below, 6, 0, 1, 3);
    layout->setRowStretch(5, 1);
    layout->addLayout(commandRow(), 7, 0, 1, 3);
    resize(900, 620);
    ui::centerOnScreen(this);
    ui::closeOnEscape(this);

    // The first two boxes refill the ones that depend on them. The class box has nothing below it,
    // so a new class just takes back the permission to store, which was given for the class
    // checked before.
    ui::setupCombo(Combo1, [this] { Combo1_Click(); }, {});
    ui::setupCombo(Combo2, [this] { Combo2_Click(); }, {});
    ui::setupCombo(Combo3, [this] { CmdSimpan->setEnabled(false); }, {});
    ui::orderTabs({Combo1, Combo2, Combo3, TxtBerkas, CmdPilih, CmdPeriksa, CmdSimpan, CmdTutup,
                   TblNilai, TblKurang, TblSalah});
    Combo1->setFocus();
}

// The items are added as text without item data, so the code is read back from the entry. What
// ui::codedEntry writes and what ui::codeOfEntry reads must keep fitting together, here and in
// kodeMK().
QString ImporNilai::kodeDosen() const {
    return ui::codeOfEntry(Combo1->currentText(), 3).trimmed();
}
QString ImporNilai::kodeMK() const {
    return ui::codeOfEntry(Combo2->currentText(), 4).trimmed();
}
QString ImporNilai::kelas() const {
    return Combo3->currentText().trimmed();
}

// The connection is needed before the lecturers can be read. The courses and classes wait until a
// lecturer is picked.
void ImporNilai::Form_Load() {
    Module1::BukaKoneksi();
    Combo1->clear();
    for (const auto& [code, name] : grades::lecturers(*Module1::Conn))
        Combo1->addItem(ui::codedEntry(code, name));
    emptyText(Combo1);
}

// A new lecturer makes both the courses and the classes obsolete. Courses are read again at once;
// classes are emptied and come back when Combo2_Click runs.
void ImporNilai::Combo1_Click() {
    CmdSimpan->setEnabled(false);
    ui::guarded(this, [&] {
        Combo2->clear();
        for (const auto& [code, name] : grades::coursesOf(*Module1::Conn, kodeDosen()))
            Combo2->addItem(ui::codedEntry(code, name));
        emptyText(Combo2);
        Combo3->clear();
    });
}

void ImporNilai::Combo2_Click() {
    CmdSimpan->setEnabled(false);
    ui::guarded(this, [&] {
        Combo3->clear();
        // Classes depend on the lecturer as well as the course, so both codes go into the query.
        for (const QString& k : grades::classesOf(*Module1::Conn, kodeDosen(), kodeMK()))
            Combo3->addItem(k);
        emptyText(Combo3);
    });
}

// Returns true when the marks were stored or are ready to be; a refusal, an error or a bad line
// gives false. Old results are cleared first, so an early return leaves no earlier check on
// screen.
bool ImporNilai::run(bool store) {
    clearResults({TblNilai, TblKurang, TblSalah});
    QString missingChoice;
    // Just the first gap is reported, in the order the window is filled in. An empty course code
    // also covers a lecturer not yet chosen, as the courses are listed per lecturer.
    if (kodeMK().isEmpty())
        missingChoice = QStringLiteral("Pilih dulu dosen dan mata kuliah");
    else if (kelas().isEmpty())
        missingChoice = QStringLiteral("Pilih dulu kelas");
    else if (TxtBerkas->text().trimmed().isEmpty())
        missingChoice = QStringLiteral("Pilih dulu berkas yang akan diimpor");
    if (!missingChoice.isEmpty()) {
        MessageBox::ok(this, missingChoice);
        return false;
    }
    // The marks go to the course and class picked: text typed over a box
    // since names none.
    if (!ui::entryChosen(this, Combo1, QStringLiteral("Dosen")) ||
        !ui::entryChosen(this, Combo2, QStringLiteral("Mata Kuliah")) ||
        !ui::entryChosen(this, Combo3, QStringLiteral("Kelas")))
        return false;
    std::vector<sheets::CsvRecord> records;
    if (!readLines(imports::isMarkHeader, QStringLiteral("Berkas tidak berisi nilai"), records))
        return false;
    // Declared outside the guarded block because the tables and messages below still need them
    // after it ends.
    imports::MarkImport marks;
    bool stored = false;
    bool held = false; // checked, and refused while the class is open elsewhere
    const bool done = ui::guarded(this, [&] {
        ui::BusyWork busy(this, QStringLiteral("Sedang memeriksa nilai..."));
        try {
            marks = imports::checkMarks(*Module1::Conn, records, kodeMK(), kelas());
            if (store && marks.ok()) {
                // The hold is taken before the transaction and, being declared first, is destroyed
                // after it. The class therefore stays held until the commit or the rollback is
                // over. The course and class come from the checked result, not from the boxes.
                const imports::ClassHold hold(*Module1::Conn, marks.kelas, marks.kodeMK);
                data::Transaction transaction(*Module1::Conn);
                imports::storeMarks(*Module1::Conn, marks,
                                    [&](int step, int steps) { busy.progress(step, steps); });
                transaction.commit();
                stored = true;
            }
        } catch (const imports::ImportError& e) {
            // Handled inside the guarded block, so guarded() still counts the run as done and the
            // marks already checked are listed. If checkMarks threw, marks was never assigned, its
            // course code is empty and held stays false; if the refusal came later, during a
            // store, held becomes true.
            MessageBox::ok(this, e.alasan());
            held = store && !marks.kodeMK.isEmpty();
            return;
        }
    });
    if (!done)
        return false;
    // rows and lines run in parallel: lines[i] is the file line that rows[i] came from.
    for (std::size_t i = 0; i < marks.rows.size(); ++i) {
        const grades::GradeRow& r = marks.rows[i];
        officetools::addRow(TblNilai, {QString::number(marks.lines[i]), r.nim.toString(),
                                       r.namaMhs.toString(), number(r.absen), number(r.tugas),
                                       number(r.uts), number(r.uas), number(r.total, 2),
                                       r.grade.toString(), r.ket.toString()});
    }
    for (const QString& m : marks.missing)
        officetools::addRow(TblKurang, {m});
    for (const imports::BadLine& b : marks.bad)
        officetools::addRow(TblSalah, {b.line ? QString::number(b.line) : QString(), b.alasan});
    officetools::fitColumns(TblNilai);
    officetools::fitColumns(TblKurang);
    officetools::fitColumns(TblSalah);
    if (marks.kodeMK.isEmpty())
        return false; // refused before any line was read
    // The marks passed the check and just the class was busy, so "Simpan", disabled by
    // clearResults, is enabled again for another try. Returning false keeps CmdSimpan_Click from
    // announcing a store.
    if (held) {
        LblHasil->setText(QStringLiteral("Nilai %1 mahasiswa belum disimpan: kelas sedang "
                                         "dikerjakan di komputer lain")
                              .arg(marks.rows.size()));
        CmdSimpan->setEnabled(true);
        return false;
    }
    // The first arg() call fills %1 and %2 together, the second puts the number of rows into %3:
    // 30 rows end the text with "disimpan: 30 mahasiswa".
    return showOutcome(
        stored, !marks.bad.empty(),
        QStringLiteral("Nilai %1 kelas %2 disimpan: %3 mahasiswa")
            .arg(marks.kodeMK, marks.kelas)
            .arg(marks.rows.size()),
        QStringLiteral("%1 kesalahan; tidak ada nilai yang dapat disimpan").arg(marks.bad.size()),
        QStringLiteral("Nilai %1 mahasiswa siap disimpan").arg(marks.rows.size()));
}
