/*
 * Shows the stored grade changes that match a filter and prints them through a report with the
 * same filter. Both buttons start with readFilter, which turns the boxes into a Filter or stops
 * the command at a bad date. The list binds the filter as query parameters, while the report needs
 * it written out as formula text. For a range of days CmdCetak_Click runs CmdTampil_Click first
 * and collects the times from the table's first column, so printing depends on that column's place
 * and on a fresh list. Form_Load must open the shared connection before the first query.
 */
#include "RiwayatNilai.h"

#include "ResultTable.h"

#include "data/Recordset.h"
#include "printing/preview/ReportControl.h"
#include "shell/core/Module1.h"
#include "toolkit/BusyWork.h"
#include "toolkit/Controls.h"
#include "toolkit/Guard.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Window.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace tovarin;
using ui::MessageBox;

// An empty text means no condition, just as a null date does; the query and the report formula
// both rely on it.
struct RiwayatNilai::Filter {
    QString nim, kodeMK, kelas, namaOpr;
    QDate dari, sampai; // null: no bound
};

namespace {

// Stems of column pairs: "UTS" stands for UTSLama and UTSBaru. Their order must match the last
// seven headers of the table, since the cells are appended in this order.
const char* const sides[] = {"Absen", "Tugas", "UTS", "UAS", "Total", "Grade", "Ket"};

// A null becomes an empty text, which change() takes as "no value on this side". Totals get two
// decimals and a decimal comma, so 78.5 reads "78,50".
QString valueText(const data::Recordset& rs, const QString& column) {
    const QVariant v = rs.Field(column);
    if (v.isNull())
        return QString();
    if (column.startsWith(QLatin1String("Total")))
        return QString::number(v.toDouble(), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
    return rs.Text(column).trimmed();
}

// "old -> new"; only the new value of an insert, the old of a delete.
QString change(const data::Recordset& rs, const char* mark) {
    const QString before = valueText(rs, QLatin1String(mark) + QStringLiteral("Lama"));
    const QString after = valueText(rs, QLatin1String(mark) + QStringLiteral("Baru"));
    // Also taken when both sides are empty, which leaves the cell blank.
    if (before.isEmpty())
        return after;
    if (after.isEmpty())
        return before + QStringLiteral(" \u2192");
    // 70 and 80 give "70 → 80"; 70 and 70 give just "70", so an arrow marks a real difference.
    return before == after ? after : before + QStringLiteral(" \u2192 ") + after;
}

// The most change times a printed range of days is given by.
constexpr int maxPrintedTimes = 400;

// Makes a text literal for the report formula. Quotes inside are doubled, A'B becoming 'A''B',
// because a single one would end the literal early.
QString quoted(const QString& text) {
    QString t = text;
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

} // namespace

RiwayatNilai::RiwayatNilai(QWidget* parent) : Screen(parent) {
    setObjectName(QStringLiteral("RiwayatNilai"));
    setWindowTitle(QStringLiteral("Riwayat Nilai"));

    TxtNIM = ui::newCodeBox(this, "TxtNIM", 10);
    TxtKodeMK = ui::newCodeBox(this, "TxtKodeMK", 6);
    TxtKelas = ui::newCodeBox(this, "TxtKelas", 6);
    TxtOperator = ui::newTextBox(this, "TxtOperator");
    TxtDari = ui::newCodeBox(this, "TxtDari", 10);
    TxtSampai = ui::newCodeBox(this, "TxtSampai", 10);
    CmdTampil = ui::newCommandButton(this, "CmdTampil", QStringLiteral("T&ampilkan"));
    CmdCetak = ui::newCommandButton(this, "CmdCetak", QStringLiteral("&Cetak"));
    CmdTutup = ui::newCommandButton(this, "CmdTutup", QStringLiteral("&Tutup"));
    LblHasil = ui::newLabel(this, "LblHasil");
    TblRiwayat = officetools::newResultTable(
        this, "TblRiwayat",
        {QStringLiteral("Waktu"), QStringLiteral("Operator"), QStringLiteral("Login"),
         QStringLiteral("Jendela"), QStringLiteral("Aksi"), QStringLiteral("NIM"),
         QStringLiteral("Kode MK"), QStringLiteral("Kelas"), QStringLiteral("Absen"),
         QStringLiteral("Tugas"), QStringLiteral("UTS"), QStringLiteral("UAS"),
         QStringLiteral("Total"), QStringLiteral("Grade"), QStringLiteral("Keterangan")});
    CR = ui::named(new printing::ReportControl(this), "CR");

    auto* filters = new QGridLayout;
    // Each field takes two grid columns, label and box: field column 2 lands in grid columns 4 and
    // 5. That leaves column 6 free to take the spare width.
    const auto field = [&](int row, int column, const char* name, const QString& caption,
                           QLineEdit* box) {
        filters->addWidget(ui::newLabel(this, name, caption), row, column * 2);
        filters->addWidget(box, row, column * 2 + 1);
    };
    field(0, 0, "LblNIM", QStringLiteral("NIM"), TxtNIM);
    field(0, 1, "LblKodeMK", QStringLiteral("Kode MK"), TxtKodeMK);
    field(0, 2, "LblKelas", QStringLiteral("Kelas"), TxtKelas);
    field(1, 0, "LblOperator", QStringLiteral("Operator"), TxtOperator);
    field(1, 1, "LblDari", QStringLiteral("Dari tanggal"), TxtDari);
    field(1, 2, "LblSampai", QStringLiteral("Sampai tanggal"), TxtSampai);
    filters->setColumnStretch(6, 1);
    TxtOperator->setMaximumWidth(220);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(LblHasil);
    layout->addWidget(TblRiwayat);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdTampil);
    buttons->addWidget(CmdCetak);
    buttons->addWidget(CmdTutup);
    layout->addLayout(buttons);
    resize(1100, 560);
    ui::centerOnScreen(this);
    ui::closeOnEscape(this);
    QWidget* order[] = {TxtNIM,    TxtKodeMK, TxtKelas, TxtOperator, TxtDari,
                        TxtSampai, CmdTampil, CmdCetak, CmdTutup,    TblRiwayat};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    for (QLineEdit* box : {TxtNIM, TxtKodeMK, TxtKelas, TxtOperator, TxtDari, TxtSampai})
        connect(box, &QLineEdit::returnPressed, this, &RiwayatNilai::CmdTampil_Click);
    TxtNIM->setFocus();

    connect(CmdTampil, &QPushButton::clicked, this, &RiwayatNilai::CmdTampil_Click);
    connect(CmdCetak, &QPushButton::clicked, this, &RiwayatNilai::CmdCetak_Click);
    connect(CmdTutup, &QPushButton::clicked, this, &QWidget::close);
}

void RiwayatNilai::Form_Load() {
    Module1::BukaKoneksi();
    CmdTampil_Click();
}

// Fills the filter from the boxes. False means a date was not understood: the operator has been
// told and the box is selected for retyping, so the caller must stop. Class and operator are put
// in capitals because the query compares them with "=".
bool RiwayatNilai::readFilter(Filter& f) {
    f.nim = TxtNIM->text().trimmed();
    f.kodeMK = TxtKodeMK->text().trimmed();
    f.kelas = TxtKelas->text().trimmed().toUpper();
    f.namaOpr = TxtOperator->text().trimmed().toUpper();
    // Pairs each box with the date it sets, so both ends follow the same rules. An empty box is
    // skipped and its date stays null; an impossible day such as 31/2/2026 is refused.
    for (auto [box, day] : {std::pair{TxtDari, &f.dari}, std::pair{TxtSampai, &f.sampai}}) {
        const QString text = box->text().trimmed();
        if (text.isEmpty())
            continue;
        *day = QDate::fromString(text, QStringLiteral("d/M/yyyy"));
        if (!day->isValid()) {
            MessageBox::ok(this, QStringLiteral("Tanggal \"%1\" tidak dikenal; tulis sebagai "
                                                "hh/bb/tttt, misalnya 17/08/2026")
                                     .arg(text));
            box->setFocus();
            box->selectAll();
            return false;
        }
    }
    return true;
}

void RiwayatNilai::CmdTampil_Click() {
    Filter f;
    // Read before the table is emptied, so a mistyped date leaves the rows shown so far in place.
    if (!readFilter(f))
        return;
    officetools::clearRows(TblRiwayat);
    // Holds back repainting while rows are added one by one; it is switched on again after the
    // guarded call.
    TblRiwayat->setUpdatesEnabled(false);
    int count = 0;
    ui::guarded(this, [&] {
        ui::BusyWork busy(this, QStringLiteral("Sedang membaca riwayat nilai..."));
        const QString from = f.dari.isValid() ? f.dari.toString(Qt::ISODate) : QString();
        // The upper bound is the following day and is compared with "<": for 17/08/2026 it is
        // 2026-08-18, so changes at any hour of the 17th are included.
        const QString to =
            f.sampai.isValid() ? f.sampai.addDays(1).toString(Qt::ISODate) : QString();
        data::Recordset rs;
        // Every value is bound twice, once for the test whether it is empty and once for the
        // comparison. The six conditions therefore need twelve values in exactly the order of the
        // placeholders.
        rs.Open(QStringLiteral(
                    "select * from RiwayatNilai where (? = '' or NIM = ?) and (? = '' or KodeMK = "
                    "?) and (? = '' or Kelas = ?) and (? = '' or NamaOpr = ?) and (? = '' or "
                    "Waktu >= ?) and (? = '' or Waktu < ?) order by Nomor desc"),
                *Module1::Conn,
                {f.nim, f.nim, f.kodeMK, f.kodeMK, f.kelas, f.kelas, f.namaOpr, f.namaOpr, from,
                 from, to, to});
        for (; !rs.Eof(); rs.MoveNext(), ++count) {
            QStringList row;
            for (const char* column :
                 {"Waktu", "NamaOpr", "Login", "Operasi", "Aksi", "NIM", "KodeMK", "Kelas"})
                // (a server database not yet brought up to date has no Login)
                row << (rs.HasField(QLatin1String(column)) ? rs.Text(QLatin1String(column))
                                                           : QString());
            // Seven cells follow the eight above and complete the fifteen columns of the table.
            for (const char* mark : sides)
                row << change(rs, mark);
            officetools::addRow(TblRiwayat, row);
        }
    });
    officetools::fitColumns(TblRiwayat);
    TblRiwayat->setUpdatesEnabled(true);
    LblHasil->setText(count ? QStringLiteral("%1 perubahan, yang terbaru lebih dulu").arg(count)
                            : QStringLiteral("Tidak ada perubahan nilai yang sesuai"));
}

void RiwayatNilai::CmdCetak_Click() {
    Filter f;
    if (!readFilter(f))
        return;
    QStringList terms;
    // A report's formula compares for equality only: a range of days is
    // given as the times of the changes it holds, read again now.
    if (f.dari.isValid() || f.sampai.isValid()) {
        // Refreshes the table from the same boxes, so the times collected below belong to the
        // range just read and not to an earlier list.
        CmdTampil_Click();
        QStringList times;
        // Cell 0 is the time of the change. Several changes can share one time, so each time is
        // taken once to keep the formula short.
        for (int r = 0; r < TblRiwayat->rowCount(); ++r)
            if (const QString t = officetools::rowTexts(TblRiwayat, r).value(0); !times.contains(t))
                times << t;
        // The limit is on distinct times, not rows: 600 changes at 300 times pass, while 401
        // different times are refused.
        if (times.size() > maxPrintedTimes) {
            MessageBox::ok(this, QStringLiteral("Terlalu banyak perubahan untuk dicetak menurut "
                                                "tanggal; persempit batas tanggal atau saring "
                                                "menurut NIM, mata kuliah atau kelas"));
            return;
        }
        QStringList any;
        for (const QString& t : times)
            any << QStringLiteral("{RiwayatNilai.Waktu}=") + quoted(t);
        // The brackets keep the "or" list together when it is joined to the other terms by "and".
        // A range without changes still gets a term, with an empty time; with no term at all the
        // report would ignore the range.
        terms << (any.isEmpty()
                      ? QStringLiteral("{RiwayatNilai.Waktu}=''")
                      : QLatin1Char('(') + any.join(QStringLiteral(" or ")) + QLatin1Char(')'));
    }
    // Adds an equality term unless the value is empty. Both texts go into a single arg call, so a
    // "%2" typed in a box is not mistaken for a placeholder.
    const auto add = [&](const char* column, const QString& value) {
        if (!value.isEmpty())
            terms
                << QStringLiteral("{RiwayatNilai.%1}=%2").arg(QLatin1String(column), quoted(value));
    };
    add("NIM", f.nim);
    add("KodeMK", f.kodeMK);
    add("Kelas", f.kelas);
    add("NamaOpr", f.namaOpr);
    // NIM 123 and class A without dates give {RiwayatNilai.NIM}='123' and
    // {RiwayatNilai.Kelas}='A'; with every box empty the formula is empty.
    ui::guarded(this, [&] {
        CR->openInPreview(QStringLiteral("\\riwayat nilai.rpt"),
                          terms.join(QStringLiteral(" and ")));
    });
}
