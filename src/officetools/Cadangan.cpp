/*
 * Makes copies of the database and puts a chosen copy back in its place. The list, filled by
 * fillCopies, feeds TxtSumber, and the two buttons work on the paths in TxtTujuan and TxtSumber,
 * whether picked or typed. Each button first collects a reason to refuse in one string and starts
 * only when it is still empty. A restore also closes the shared connection of Module1, which has
 * to be open again on each way out, because the other screens work through it. The list is filled
 * again after either job succeeds.
 */
#include "Cadangan.h"

#include "ResultTable.h"

#include "data/AppFolder.h"
#include "data/Backup.h"
#include "shell/core/Module1.h"
#include "toolkit/BusyWork.h"
#include "toolkit/Controls.h"
#include "toolkit/Guard.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Window.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

using namespace tovarin;
using data::backup::BackupError;
using ui::MessageBox;

namespace {

QString folder() {
    return data::applicationFolder();
}

// Whole kilobytes with Indonesian grouping: 1572864 bytes are 1536 KB and show as "1.536 KB",
// while 400 bytes round to "0 KB".
QString sizeText(qint64 bytes) {
    return QLocale(QLocale::Indonesian).toString(double(bytes) / 1024.0, 'f', 0) +
           QStringLiteral(" KB");
}

// The day a copy is of: the date in the name of a daily copy, otherwise the
// day it was last written.
QDate dayOf(const QFileInfo& file) {
    // Static, so the pattern is compiled once although the sort below calls this for each
    // comparison.
    static const QRegularExpression daily(QStringLiteral("(\\d{4}-\\d{2}-\\d{2})"));
    const QRegularExpressionMatch m = daily.match(file.fileName());
    // Digits that fit the pattern may still be no date: "2024-03-05" gives 5 March 2024, but
    // "2024-13-45" gives an invalid day and falls back to the time of writing.
    const QDate day = m.hasMatch() ? QDate::fromString(m.captured(1), Qt::ISODate) : QDate();
    return day.isValid() ? day : file.lastModified().date();
}

// The file dialogs' filter of the copies of this database.
QString copyFilter() {
    return QStringLiteral("Cadangan database (*%1)").arg(data::backup::copyEnding(folder()));
}

// Used by the list and by the restore question, so both show the same day for a copy.
QString dayText(const QFileInfo& file) {
    return dayOf(file).toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// Builds the widgets first, since the layout, the tab order and the connections below all use
// them. The grid has three columns: a path box with its two buttons fills one row, and the labels
// and the list span all three.
Cadangan::Cadangan(QWidget* parent) : Screen(parent) {
    setObjectName(QStringLiteral("Cadangan"));
    setWindowTitle(QStringLiteral("Cadangan dan Pemulihan"));

    TblCadangan = officetools::newResultTable(
        this, "TblCadangan",
        {QStringLiteral("Tanggal"), QStringLiteral("Ukuran"), QStringLiteral("Berkas")});
    TxtTujuan = ui::newTextBox(this, "TxtTujuan");
    CmdPilihTujuan = ui::newCommandButton(this, "CmdPilihTujuan", QStringLiteral("&Pilih..."));
    CmdBuat = ui::newCommandButton(this, "CmdBuat", QStringLiteral("&Buat Cadangan"));
    TxtSumber = ui::newTextBox(this, "TxtSumber");
    CmdPilihSumber = ui::newCommandButton(this, "CmdPilihSumber", QStringLiteral("Pi&lih..."));
    CmdPulihkan = ui::newCommandButton(this, "CmdPulihkan", QStringLiteral("P&ulihkan"));
    CmdTutup = ui::newCommandButton(this, "CmdTutup", QStringLiteral("&Tutup"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(
        ui::newLabel(this, "LblCadangan", QStringLiteral("Cadangan harian di folder backup")), 0, 0,
        1, 3);
    layout->addWidget(TblCadangan, 1, 0, 1, 3);
    layout->addWidget(ui::newLabel(this, "LblTujuan", QStringLiteral("Simpan cadangan ke")), 2, 0,
                      1, 3);
    layout->addWidget(TxtTujuan, 3, 0);
    layout->addWidget(CmdPilihTujuan, 3, 1);
    layout->addWidget(CmdBuat, 3, 2);
    layout->addWidget(ui::newLabel(this, "LblSumber", QStringLiteral("Pulihkan dari salinan")), 4,
                      0, 1, 3);
    layout->addWidget(TxtSumber, 5, 0);
    layout->addWidget(CmdPilihSumber, 5, 1);
    layout->addWidget(CmdPulihkan, 5, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdTutup);
    layout->addLayout(buttons, 6, 0, 1, 3);
    resize(720, 460);
    ui::centerOnScreen(this);
    ui::closeOnEscape(this);
    setTabOrder(TblCadangan, TxtTujuan);
    setTabOrder(TxtTujuan, CmdPilihTujuan);
    setTabOrder(CmdPilihTujuan, CmdBuat);
    setTabOrder(CmdBuat, TxtSumber);
    setTabOrder(TxtSumber, CmdPilihSumber);
    setTabOrder(CmdPilihSumber, CmdPulihkan);
    setTabOrder(CmdPulihkan, CmdTutup);

    // The copy chosen in the list is the one to restore.
    connect(TblCadangan, &QTableWidget::currentCellChanged, this, [this](int row) {
        // The signal's first argument is the new current row. It is -1 when no row is current, for
        // example after the list is emptied, and the path already in the box is then kept. Column
        // 2 is the file's path.
        if (row >= 0)
            TxtSumber->setText(officetools::rowTexts(TblCadangan, row).value(2));
    });
    // Enter on a copy makes it the one to restore and goes to "Pulihkan".
    connect(TblCadangan, &QTableWidget::cellActivated, this, [this](int row) {
        // Set again although the selection already did so: the box may have been edited since, and
        // activating the row that is already current does not change the current cell.
        TxtSumber->setText(officetools::rowTexts(TblCadangan, row).value(2));
        CmdPulihkan->setFocus();
    });
    connect(CmdPilihTujuan, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Simpan Cadangan"),
                                                          TxtTujuan->text(), copyFilter());
        // The dialog returns an empty name when it is cancelled; the path in the box then stays.
        if (!file.isEmpty())
            TxtTujuan->setText(file);
        TxtTujuan->setFocus();
    });
    connect(CmdPilihSumber, &QPushButton::clicked, this, [this] {
        officetools::chooseFile(this, TxtSumber, QStringLiteral("Pilih Salinan Database"),
                                copyFilter() + QStringLiteral(";;Semua berkas (*)"));
    });
    connect(CmdBuat, &QPushButton::clicked, this, &Cadangan::CmdBuat_Click);
    connect(CmdPulihkan, &QPushButton::clicked, this, &Cadangan::CmdPulihkan_Click);
    connect(CmdTutup, &QPushButton::clicked, this, &QWidget::close);
}

void Cadangan::Form_Load() {
    Module1::BukaKoneksi();
    // Suggests a name with today's date, such as "DBNILAI-salinan-2024-03-05" plus the ending.
    // dayOf reads that date back from the name, so keep it in ISO form.
    TxtTujuan->setText(QDir(data::backup::backupFolder(folder()))
                           .filePath(QStringLiteral("DBNILAI-salinan-%1%2")
                                         .arg(data::backup::today().toString(Qt::ISODate),
                                              data::backup::copyEnding(folder()))));
    fillCopies();
    TblCadangan->setFocus();
}

void Cadangan::fillCopies() {
    officetools::clearRows(TblCadangan);
    QFileInfoList copies = data::backup::listCopies(folder());
    // The newest first: by day, then by the time written.
    std::stable_sort(copies.begin(), copies.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return std::pair(dayOf(a), a.lastModified()) > std::pair(dayOf(b), b.lastModified());
    });
    // The path has to stay the third value, because the handlers of the list read it as column 2.
    for (const QFileInfo& f : copies)
        officetools::addRow(
            TblCadangan, {dayText(f), sizeText(f.size()), QDir::toNativeSeparators(f.filePath())});
    officetools::fitColumns(TblCadangan);
}

void Cadangan::CmdBuat_Click() {
    const QString source = data::backup::databaseIn(folder());
    // Made absolute so that it can be compared with the database's own path. A relative name
    // counts from the program's current directory.
    const QString target = QFileInfo(TxtTujuan->text().trimmed()).absoluteFilePath();
    QString refused;
    // The first reason found is the one shown. The empty case tests the box itself, as target has
    // already been through QFileInfo.
    if (TxtTujuan->text().trimmed().isEmpty())
        refused = QStringLiteral("Isi dulu nama berkas cadangan");
    else if (target == QFileInfo(source).absoluteFilePath())
        refused = QStringLiteral("Cadangan tidak boleh menimpa database itu sendiri");
    else
        refused = data::refusedOutput(target, data::backup::copyEnding(folder()), folder(), source);
    // A file already there may be replaced only if it is itself a copy of the database. A new name
    // passes, because isFile is false for it.
    if (refused.isEmpty() && QFileInfo(target).isFile() &&
        !data::backup::isCopyFile(folder(), target))
        refused = QStringLiteral("Berkas keluaran sudah ada dan bukan database, tidak ditimpa: %1")
                      .arg(QDir::toNativeSeparators(target));
    if (!refused.isEmpty()) {
        MessageBox::ok(this, refused);
        TxtTujuan->setFocus();
        return;
    }
    try {
        // Declared inside the try, so it is gone before either message box appears, after an error
        // as well as after success.
        ui::BusyWork busy(this, QStringLiteral("Sedang membuat cadangan..."));
        // Creates the missing folders of the path; folders that already exist are no error.
        QDir().mkpath(QFileInfo(target).absolutePath());
        data::backup::makeCopy(folder(), target);
    } catch (const BackupError& e) {
        MessageBox::ok(this, e.message());
        return;
    }
    // The new copy may lie in the backup folder, so the list is read again.
    fillCopies();
    MessageBox::ok(this, QStringLiteral("Cadangan database sudah dibuat dan diperiksa:\r%1")
                             .arg(QDir::toNativeSeparators(target)));
}

void Cadangan::CmdPulihkan_Click() {
    // The roles are the reverse of CmdBuat_Click: here the database is the target and the copy is
    // the source.
    const QString target = data::backup::databaseIn(folder());
    const QString source = QFileInfo(TxtSumber->text().trimmed()).absoluteFilePath();
    QString refused;
    if (TxtSumber->text().trimmed().isEmpty())
        refused = QStringLiteral("Pilih dulu salinan yang akan dipulihkan");
    else if (source == QFileInfo(target).absoluteFilePath())
        refused = QStringLiteral("Salinan yang dipilih adalah database itu sendiri");
    else if (const QString wrong = data::backup::whatIsWrongWithCopy(folder(), source);
             !wrong.isEmpty())
        refused = QStringLiteral("Berkas ini bukan salinan database yang utuh, tidak dipulihkan:"
                                 "\r%1\r(%2)\rDatabase tidak diubah.")
                      .arg(QDir::toNativeSeparators(source), wrong);
    if (!refused.isEmpty()) {
        MessageBox::ok(this, refused);
        TxtSumber->setFocus();
        return;
    }
    const QFileInfo copy(source);
    const QFileInfo current(target);
    // Fetched once and used for the question, the restore and the final message, so the name the
    // operator reads is the name handed to restoreCopy.
    const QString kept = data::backup::keptCopyPath(folder());
    if (!MessageBox::yesNo(
            this,
            QStringLiteral("Seluruh isi database %1 (terakhir diubah %2) akan diganti dengan "
                           "salinan %3 (%4).\rDatabase yang sekarang disimpan dulu sebagai %5.\r"
                           "Lanjutkan pemulihan?")
                .arg(QDir::toNativeSeparators(target),
                     current.lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                     QDir::toNativeSeparators(source), dayText(copy),
                     QDir::toNativeSeparators(kept)),
            QStringLiteral("Pulihkan Database")))
        return;
    // The shared connection is closed while the copy goes in (a server
    // refuses a restore while any client is connected); every screen works
    // through it: opened again, it reads the restored database.
    bool restored = false;
    if (!ui::guarded(this,
                     [&] {
                         ui::BusyWork busy(this, QStringLiteral("Sedang memulihkan database..."));
                         // From here on each way out has to call BukaKoneksi: after a BackupError
                         // before its message, after any other exception before it is passed on to
                         // guarded, and after success below.
                         Module1::TutupKoneksi();
                         try {
                             data::backup::restoreCopy(folder(), source, kept);
                             restored = true;
                         } catch (const BackupError& e) {
                             Module1::BukaKoneksi();
                             MessageBox::ok(this, e.message() +
                                                      QStringLiteral("\rDatabase tidak diubah."));
                             return;
                         } catch (...) {
                             Module1::BukaKoneksi();
                             throw;
                         }
                         // Stands outside the try, so a failure to open the restored database is
                         // not reported as a restore that changed nothing.
                         Module1::BukaKoneksi();
                     }) ||
        !restored)
        return;
    // Restoring sets the previous database aside as a further copy, so the list is read again.
    fillCopies();
    MessageBox::ok(this,
                   QStringLiteral("Database sudah dipulihkan dari %1.\rDatabase sebelumnya "
                                  "disimpan sebagai %2.")
                       .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(kept)));
}
