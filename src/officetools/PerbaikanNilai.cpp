/*
 * Corrects the stored marks of one student in one course, with a reason. Entering the course code
 * looks up the latest grade, describes it in a label and copies its marks into the boxes, where
 * they can be changed. Saving hands the contents of the boxes to lifecycle::correct together with
 * the current operator, then runs the same lookup again to show what is now stored. The lookup and
 * the save share no record: both read the NIM and course from the boxes at the moment they run.
 */
#include "PerbaikanNilai.h"

#include "data/History.h"
#include "data/Recordset.h"
#include "grades/GradeLifecycle.h"
#include "shell/core/Module1.h"
#include "toolkit/Controls.h"
#include "toolkit/Guard.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tovarin;
using ui::MessageBox;
namespace lifecycle = tovarin::grades::lifecycle;

PerbaikanNilai::PerbaikanNilai(QWidget* parent) : Screen(parent) {
    setObjectName(QStringLiteral("PerbaikanNilai"));
    setWindowTitle(QStringLiteral("Perbaikan Nilai"));

    TxtNIM = ui::newCodeBox(this, "TxtNIM", 10);
    TxtKodeMK = ui::newCodeBox(this, "TxtKodeMK", 6);
    LblTersimpan = ui::newLabel(this, "LblTersimpan");
    LblTersimpan->setWordWrap(true);
    TxtAbsen = ui::newCodeBox(this, "TxtAbsen", 3);
    TxtTugas = ui::newCodeBox(this, "TxtTugas", 3);
    TxtUTS = ui::newCodeBox(this, "TxtUTS", 3);
    TxtUAS = ui::newCodeBox(this, "TxtUAS", 3);
    TxtAlasan = ui::newTextBox(this, "TxtAlasan");
    TxtAlasan->setMaxLength(120);
    CmdSimpan = ui::newCommandButton(this, "CmdSimpan", QStringLiteral("&Simpan"));
    CmdTutup = ui::newCommandButton(this, "CmdTutup", QStringLiteral("&Tutup"));

    auto* fields = new QGridLayout;
    // Puts one caption and its box in a row of the grid, the caption in column 0 and the box in
    // column 1.
    const auto field = [&](int row, const char* name, const QString& caption, QWidget* box) {
        fields->addWidget(ui::newLabel(this, name, caption), row, 0);
        fields->addWidget(box, row, 1);
    };
    field(0, "LblNIM", QStringLiteral("NIM"), TxtNIM);
    field(1, "LblKodeMK", QStringLiteral("Kode MK"), TxtKodeMK);
    // The description of the stored grade is long, so it spans three columns and wraps.
    fields->addWidget(LblTersimpan, 2, 0, 1, 3);
    field(3, "LblAbsen", QStringLiteral("Absen"), TxtAbsen);
    field(4, "LblTugas", QStringLiteral("Tugas"), TxtTugas);
    field(5, "LblUTS", QStringLiteral("UTS"), TxtUTS);
    field(6, "LblUAS", QStringLiteral("UAS"), TxtUAS);
    field(7, "LblAlasan", QStringLiteral("Alasan perbaikan"), TxtAlasan);
    // Column 2 has no box of its own and takes up the spare width, which keeps the boxes beside
    // their captions.
    fields->setColumnStretch(2, 1);
    TxtAlasan->setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdSimpan);
    buttons->addWidget(CmdTutup);
    layout->addLayout(buttons);
    resize(620, 400);
    ui::centerOnScreen(this);
    ui::closeOnEscape(this);
    // The widgets in the order they are filled in. Enter in the boxes follows this order through
    // focusNextChild(), so a new box must be added here too.
    QWidget* order[] = {TxtNIM, TxtKodeMK, TxtAbsen,  TxtTugas, TxtUTS,
                        TxtUAS, TxtAlasan, CmdSimpan, CmdTutup};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    TxtNIM->setFocus();

    // Enter moves from box to box; after the course the stored grade is
    // shown, after the reason it is stored.
    for (QLineEdit* box : {TxtNIM, TxtAbsen, TxtTugas, TxtUTS, TxtUAS})
        connect(box, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    // Unlike the other boxes, this one does not simply pass the focus on: the lookup moves it when
    // a grade was found and leaves it here when there is none.
    connect(TxtKodeMK, &QLineEdit::returnPressed, this, &PerbaikanNilai::TxtKodeMK_Enter);
    connect(TxtAlasan, &QLineEdit::returnPressed, this, &PerbaikanNilai::CmdSimpan_Click);
    connect(CmdSimpan, &QPushButton::clicked, this, &PerbaikanNilai::CmdSimpan_Click);
    connect(CmdTutup, &QPushButton::clicked, this, &QWidget::close);
}

void PerbaikanNilai::Form_Load() {
    Module1::BukaKoneksi();
}

// Finds the student's grade for the course and fills the window with it. It runs on Enter in the
// course box and again after a correction.
void PerbaikanNilai::TxtKodeMK_Enter() {
    // Emptied before the search, so a failed lookup does not leave another grade's description
    // standing.
    LblTersimpan->clear();
    bool found = false;
    ui::guarded(this, [&] {
        data::Recordset rs;
        // A student may have the course in several periods. Sorted by period downwards, the first
        // row is the latest, and just that one is used: with periods 1 and 2 on record, 2 is
        // shown. NIM and course are bound as parameters, not put into the SQL text.
        rs.Open(QStringLiteral("select * from Nilai where NIM = ? and KodeMK = ? order by "
                               "Periode desc"),
                *Module1::Conn, {TxtNIM->text().trimmed(), TxtKodeMK->text().trimmed()});
        if (rs.Eof()) {
            MessageBox::ok(this, QStringLiteral("Mahasiswa %1 belum mempunyai nilai mata kuliah "
                                                "%2")
                                     .arg(TxtNIM->text().trimmed(), TxtKodeMK->text().trimmed()));
            return;
        }
        found = true;
        const QString kelas = rs.Text(QStringLiteral("Kelas"));
        const QString periode = rs.Text(QStringLiteral("Periode"));
        // The state is asked for the period and class of the grade found, which need not be the
        // current period.
        const lifecycle::ClassState state =
            lifecycle::stateOf(*Module1::Conn, periode, TxtKodeMK->text().trimmed(), kelas);
        // The nine values go in with a single arg() call, so a percent sign inside a name is not
        // taken for a marker, as it could be with chained calls. Grade and remark follow from a
        // second text with its own markers.
        LblTersimpan->setText(
            QStringLiteral("%1, kelas %2, periode %3 (%4): Absen %5, Tugas %6, UTS %7, UAS %8, "
                           "Total %9")
                .arg(rs.Text(QStringLiteral("NamaMhs")).trimmed(), kelas, periode,
                     lifecycle::stateText(state.state), rs.Text(QStringLiteral("Absen")),
                     rs.Text(QStringLiteral("Tugas")), rs.Text(QStringLiteral("UTS")),
                     rs.Text(QStringLiteral("UAS")), rs.Text(QStringLiteral("Total"))) +
            QStringLiteral(", %1 %2").arg(rs.Text(QStringLiteral("Grade")),
                                          rs.Text(QStringLiteral("Ket"))));
        // The stored marks become the starting values. Saving passes on all four boxes, so a mark
        // that is not to change must still be in its box.
        TxtAbsen->setText(rs.Text(QStringLiteral("Absen")));
        TxtTugas->setText(rs.Text(QStringLiteral("Tugas")));
        TxtUTS->setText(rs.Text(QStringLiteral("UTS")));
        TxtUAS->setText(rs.Text(QStringLiteral("UAS")));
    });
    // Done after the guarded block. Selecting the text lets the first key typed replace the old
    // mark.
    if (found) {
        TxtAbsen->setFocus();
        TxtAbsen->selectAll();
    }
}

void PerbaikanNilai::CmdSimpan_Click() {
    // Takes the boxes as they are now. NIM, course and reason are trimmed; the marks are passed on
    // as typed text, without a check in this window.
    const lifecycle::Correction c{TxtNIM->text().trimmed(),
                                  TxtKodeMK->text().trimmed(),
                                  TxtAbsen->text(),
                                  TxtTugas->text(),
                                  TxtUTS->text(),
                                  TxtUAS->text(),
                                  TxtAlasan->text().trimmed()};
    // A reason of blanks is empty after trimming and is refused before the database is touched.
    if (c.reason.isEmpty()) {
        MessageBox::ok(this, QStringLiteral("Alasan perbaikan harus diisi"));
        TxtAlasan->setFocus();
        return;
    }
    // When the correction fails, the boxes keep their contents, the reason included, so it can be
    // tried again.
    if (!ui::guarded(
            this, [&] { lifecycle::correct(*Module1::Conn, c, data::history::currentOperator()); }))
        return;
    MessageBox::ok(this,
                   QStringLiteral("Nilai %1 mata kuliah %2 sudah diperbaiki").arg(c.nim, c.kodeMK));
    // The next correction needs a reason of its own, so this one is not left in the box.
    TxtAlasan->clear();
    // Reads the grade back from the database, so the label and boxes show what was stored, and
    // puts the focus on the first mark.
    TxtKodeMK_Enter();
}
