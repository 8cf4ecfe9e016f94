/*
 * Builds the window around the database health check and turns the returned report into table
 * rows, a headline and an optional note. The constructor only lays out the widgets; a check starts
 * with the "Periksa" button. CmdPeriksa_Click first wipes the former result, then fills a local
 * report inside a guarded call, and touches the table again only when that call succeeded.
 * findingColumns splits the one-line findings into the table's three cells.
 */
#include "PeriksaDatabase.h"

#include "ResultTable.h"

#include "data/AppFolder.h"
#include "data/HealthCheck.h"
#include "grades/GradeRule.h"
#include "toolkit/BusyWork.h"
#include "toolkit/Controls.h"
#include "toolkit/Guard.h"
#include "toolkit/Window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace tovarin;

namespace {

// A finding reads "Tabel: the row: what"; a finding about the file as a
// whole has no row.
QStringList findingColumns(const QString& finding) {
    // "Nilai: 5: salah" gives the cells "Nilai", "5" and "salah"; "Nilai: kosong" has one
    // separator and leaves the row cell empty.
    const QString separator = QStringLiteral(": ");
    const qsizetype first = finding.indexOf(separator);
    if (first < 0)
        return {QString(), QString(), finding};
    const QString table = finding.left(first);
    const QString rest = finding.mid(first + separator.size());
    // The search runs from the end, so a row text that itself holds ": " stays in one piece: in
    // "Nilai: A: B: salah" the row is "A: B".
    const qsizetype second = rest.lastIndexOf(separator);
    if (second < 0)
        return {table, QString(), rest};
    return {table, rest.left(second), rest.mid(second + separator.size())};
}

} // namespace

PeriksaDatabase::PeriksaDatabase(QWidget* parent) : Screen(parent) {
    setObjectName(QStringLiteral("PeriksaDatabase"));
    setWindowTitle(QStringLiteral("Periksa Database"));

    CmdPeriksa = ui::newCommandButton(this, "CmdPeriksa", QStringLiteral("&Periksa"));
    CmdTutup = ui::newCommandButton(this, "CmdTutup", QStringLiteral("&Tutup"));
    LblHasil = ui::newLabel(this, "LblHasil");
    LblCatatan = ui::newLabel(this, "LblCatatan");
    LblCatatan->setWordWrap(true);
    LblCatatan->hide();
    TblTemuan = officetools::newResultTable(
        this, "TblTemuan",
        {QStringLiteral("Tabel"), QStringLiteral("Baris"), QStringLiteral("Temuan")});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LblHasil);
    layout->addWidget(LblCatatan);
    layout->addWidget(TblTemuan);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdPeriksa);
    buttons->addWidget(CmdTutup);
    layout->addLayout(buttons);
    resize(760, 420);
    ui::centerOnScreen(this);
    ui::closeOnEscape(this);
    setTabOrder(CmdPeriksa, CmdTutup);
    setTabOrder(CmdTutup, TblTemuan);
    CmdPeriksa->setFocus();

    connect(CmdPeriksa, &QPushButton::clicked, this, &PeriksaDatabase::CmdPeriksa_Click);
    connect(CmdTutup, &QPushButton::clicked, this, &QWidget::close);
}

void PeriksaDatabase::CmdPeriksa_Click() {
    // Cleared before the check starts, so that a failed run does not leave the previous result on
    // the screen.
    officetools::clearRows(TblTemuan);
    LblHasil->clear();
    LblCatatan->clear();
    LblCatatan->hide();
    data::HealthReport report;
    const bool done = ui::guarded(this, [&] {
        ui::BusyWork busy(this, QStringLiteral("Sedang memeriksa database..."));
        // The whole check counts as one step: progress goes from 0 of 1 straight to 1 of 1.
        busy.progress(0, 1);
        report = data::checkFolderHealth(data::applicationFolder(), grades::weightedTotal);
        busy.progress(1, 1);
    });
    if (!done)
        return;
    // A server's report notes its storage check; a file's has no note.
    const bool server = !report.integrityNote.isEmpty();
    // Integrity lines go in whole, without findingColumns, because they concern the storage and
    // not a table's row.
    for (const QString& line : report.integrity)
        officetools::addRow(
            TblTemuan,
            {server ? QStringLiteral("(database)") : QStringLiteral("(berkas)"), QString(), line});
    for (const QString& line : report.findings)
        officetools::addRow(TblTemuan, findingColumns(line));
    officetools::fitColumns(TblTemuan);
    // The number counts findings only: one integrity line and two findings make three table rows,
    // but the headline says "2 temuan lain".
    if (report.ok())
        LblHasil->setText(QStringLiteral("Database dalam keadaan baik: tidak ada temuan"));
    else if (!report.integrity.isEmpty())
        LblHasil->setText(
            QStringLiteral("Berkas database rusak; %1 temuan lain").arg(report.findings.size()));
    else
        LblHasil->setText(QStringLiteral("%1 temuan").arg(report.findings.size()));
    // Tested apart from the headline, so the note appears whatever that line says.
    if (!report.integrityChecked) {
        LblCatatan->setText(QStringLiteral(
            "Pemeriksaan penyimpanan oleh server database tidak dijalankan: ekstensi amcheck "
            "belum dipasang atau belum boleh dipakai. Cara memasangnya ada di README (bagian "
            "server database); \"tovarin-admin check\" menyebutkan perintahnya."));
        LblCatatan->show();
    }
    // With rows listed the arrow keys can walk through them at once; with none the focus stays
    // where it was.
    if (TblTemuan->rowCount())
        TblTemuan->setFocus();
}
