/*
 * Turns an uploaded file of marks into the class page with those marks filled in and computed,
 * storing nothing. Unggah_Post settles that the class is the lecturer's and not final, then hands
 * the file to checkUpload. That reads it through the import, lays its marks over the class's
 * present rows and passes them to typedRows, as if they had been typed. The file is taken whole or
 * not at all: one problem brings back the page with the stored marks and the reasons.
 */
#include "MarkUpload.h"

#include "Pages.h"
#include "data/Connection.h"
#include "grades/GradeLifecycle.h"
#include "imports/MarkImport.h"
#include "sheets/Sheet.h"

#include <QDir>
#include <QSet>
#include <QTemporaryFile>

namespace tovarin::web {

namespace {

// The most bad lines a page lists; a file of thousands says how many more.
constexpr int shownBadLines = 50;

// The names serve both as GradeRow columns and as the first half of the keys in
// UploadCheck::typed.
const char* const markNames[] = {"absen", "tugas", "uts", "uas"};

// A workbook is known by its name or, whatever the name, by the zip it is.
bool isWorkbook(const UploadedFile& file) {
    return file.fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ||
           file.bytes.startsWith("PK\x03\x04");
}

// The file's lines, read as the import reads a file of the desktop: from a
// private temporary copy, removed afterwards. Throws sheets::SheetError.
std::vector<sheets::CsvRecord> uploadedRecords(const UploadedFile& file) {
    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/tovarin-web-XXXXXX") +
                        (isWorkbook(file) ? QStringLiteral(".xlsx") : QStringLiteral(".csv")));
    // The import opens the copy by its name, so the bytes must have left this object's buffer
    // first; without the flush it could read a shortened file. The copy is removed when the
    // function returns, after the records are built.
    if (!copy.open() || copy.write(file.bytes) != file.bytes.size() || !copy.flush())
        throw sheets::SheetError(file.fileName,
                                 QStringLiteral("berkas tidak dapat disimpan sementara untuk "
                                                "dibaca"));
    return imports::readImportFile(copy.fileName(), &imports::isMarkHeader);
}

// Makes a reason fit to stand alone: "berkas kosong" becomes "Berkas kosong."
QString sentence(const QString& text) {
    return text.left(1).toUpper() + text.mid(1) + QLatin1Char('.');
}

QStringList badLines(const std::vector<imports::BadLine>& bad) {
    QStringList lines;
    for (const imports::BadLine& b : bad) {
        // The check comes before adding a line, so exactly 50 bad lines are listed without a
        // remainder, while 53 give 50 lines and "... dan 3 baris salah lainnya."
        if (lines.size() == shownBadLines) {
            lines << QStringLiteral("... dan %1 baris salah lainnya.")
                         .arg(qsizetype(bad.size()) - shownBadLines);
            break;
        }
        // A line number of 0 or less marks a reason that belongs to no single line, so it is shown
        // without one.
        lines << (b.line > 0 ? QStringLiteral("Baris %1: %2.").arg(b.line).arg(b.alasan)
                             : sentence(b.alasan));
    }
    return lines;
}

} // namespace

UploadCheck checkUpload(data::Connection& c, const Teaching& t, const ClassRows& now,
                        const UploadedFile& file) {
    UploadCheck u;
    const QString name = file.fileName;
    imports::MarkImport marks;
    try {
        // Checked against the course and class the lecturer opened. SheetError means the file
        // could not be read, ImportError that the import refused it; both become a line on the
        // page instead of leaving this function.
        marks = imports::checkMarks(c, uploadedRecords(file), t.kodeMK, t.kelas);
    } catch (const sheets::SheetError& e) {
        u.problems << QStringLiteral("Berkas %1 tidak dapat dibaca: %2.").arg(name, e.why());
        return u;
    } catch (const imports::ImportError& e) {
        u.problems << sentence(e.alasan());
        return u;
    }
    if (!marks.bad.empty()) {
        u.problems << QStringLiteral("Berkas %1 berisi baris yang salah, jadi tidak ada nilainya "
                                     "yang diambil:")
                          .arg(name)
                   << badLines(marks.bad);
        return u;
    }
    if (marks.rows.empty()) {
        u.problems << QStringLiteral("Berkas %1 tidak berisi nilai.").arg(name);
        return u;
    }
    // The class page's form as the lecturer would have typed the file's
    // marks into it: the students the file leaves out keep their own.
    QHash<QString, const grades::GradeRow*> fromFile;
    // Keyed by cellText so that a NIM stored as the number 2501001 and one stored as text meet
    // under the same key. The pointers lead into marks.rows, which must not change while the hash
    // is in use.
    for (const grades::GradeRow& row : marks.rows)
        fromFile.insert(cellText(row.nim), &row);
    Posted posted;
    QSet<QString> onPage;
    // Goes by the class's rows, not the file's: each student on the page gets a posted row, so a
    // file with only some of the students does not make the others count as missing in typedRows.
    for (const grades::GradeRow& read : now.rows) {
        const QString nim = cellText(read.nim);
        onPage.insert(nim);
        const grades::GradeRow* given = fromFile.value(nim);
        if (!given)
            u.untouched << nim + QLatin1Char(' ') + cellText(read.namaMhs);
        grades::GradeRow row;
        row.nim = nim;
        for (const char* m : markNames) {
            // All four marks come from one source. If the file gives 2501001 a UTS of 85 where 70
            // is stored, typed gets "uts:2501001" with 85; a student absent from the file keeps
            // his 70. A mark left empty in the file's row stays empty and is not filled from the
            // stored one.
            const QString mark = cellText((given ? *given : read).get(QLatin1String(m)));
            row.set(QLatin1String(m), mark);
            u.typed.insert(QLatin1String(m) + QLatin1Char(':') + nim, mark);
        }
        posted.typed.push_back(row);
    }
    // A student of the class the page does not list (no worksheet row).
    for (auto it = fromFile.cbegin(); it != fromFile.cend(); ++it)
        if (!onPage.contains(it.key()))
            u.problems
                << QStringLiteral("NIM %1 tidak ada di halaman kelas %2.").arg(it.key(), t.kelas);
    QStringList problems;
    const auto rows = typedRows(now, posted, t, problems);
    u.problems << problems;
    // The heading goes in front only once both sources of problems, unlisted students and
    // typedRows, have been gathered, so the lecturer sees all of them at once.
    if (!u.problems.isEmpty() || !rows) {
        u.problems.prepend(
            QStringLiteral("Nilai berkas %1 tidak dapat diambil untuk kelas ini:").arg(name));
        return u;
    }
    // Only the rows are new. The kind of read and the class state stay those of the class as read,
    // so the page still knows whether its rows were stored grades or worksheet rows.
    u.computed = {now.read, *rows, now.state};
    u.fromFile = int(marks.rows.size());
    return u;
}

// The upload of the class page: the lecturer's own class, not final, the
// file read and checked; shown as the class page with the file's marks typed
// in and computed, for its "Simpan". A bad file leaves the page as stored.
Reply WebApp::Unggah_Post(const Request& r, Session& s) {
    using pages::Notice;
    return withDatabase(lecturerName(s), [&](data::Connection& c) {
        Reply reply;
        const std::optional<Teaching> t =
            findTeaching(c, s.kodeDsn, r.fields.value(QStringLiteral("mk")),
                         r.fields.value(QStringLiteral("kelas")));
        // A plain page, since there is no class to show. From here on the code uses the course and
        // class as findTeaching returned them, not the form's text.
        if (!t) {
            reply.status = 403;
            reply.body = pages::plain(&s, QStringLiteral("Bukan kelas Anda"),
                                      {Notice::Error,
                                       {QStringLiteral("Mata kuliah dan kelas ini tidak Anda ajar. "
                                                       "Berkas tidak dibaca.")}});
            return reply;
        }
        const ClassRows now = readClass(c, *t);
        const QString held = heldElsewhere(c, *t);
        // Each refusal shows the rows as just read, with no typed marks, so nothing from a refused
        // file appears on the page.
        auto refused = [&](QStringList lines, int status) {
            lines << QStringLiteral("Tidak ada yang disimpan.");
            reply.status = status;
            reply.body = pages::classPage(s, *t, now, now, {}, {Notice::Error, lines}, held);
            return reply;
        };
        namespace lifecycle = grades::lifecycle;
        // Asked before the file is looked at, so a final class is refused with 409 whatever was
        // sent. Without a current period there is no state to look up and the upload goes on.
        if (const auto period = lifecycle::currentPeriod(c)) {
            const lifecycle::ClassState state =
                lifecycle::stateOf(c, period->kode, t->kodeMK, t->kelas);
            if (state.state == lifecycle::State::Final)
                return refused({lifecycle::finalNote(state) + QStringLiteral(" Berkas tidak "
                                                                             "dibaca.")},
                               409);
        }
        const auto file = r.files.constFind(QStringLiteral("berkas"));
        if (file == r.files.cend())
            return refused({QStringLiteral("Pilih dahulu berkas nilai (.xlsx atau .csv) yang "
                                           "akan diunggah.")},
                           422);
        const UploadCheck u = checkUpload(c, *t, now, *file);
        if (!u.problems.isEmpty())
            return refused(u.problems, 422);
        QStringList lines{QStringLiteral("Nilai %1 mahasiswa dari berkas %2 ada di bawah ini "
                                         "dengan total, grade dan keterangannya, tetapi BELUM "
                                         "disimpan. Periksa, lalu klik Simpan untuk menyimpan.")
                              .arg(u.fromFile)
                              .arg(file->fileName)};
        if (!u.untouched.isEmpty())
            lines << QStringLiteral("Tidak ada di berkas, nilainya tetap seperti tersimpan: %1.")
                         .arg(u.untouched.join(QStringLiteral(", ")));
        // Gets both the computed rows and the rows as read, so the file's marks do not pass for
        // stored ones; the status stays the Reply's default.
        reply.body = pages::classPage(s, *t, u.computed, now, u.typed, {Notice::Info, lines}, held);
        return reply;
    });
}

} // namespace tovarin::web
