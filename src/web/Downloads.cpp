// The documents a visitor downloads as PDF, each made by the office's own
// report file with a condition the engine applies whatever the report file
// says: a student's documents hold his own NIM's records only, a lecturer's
// those of a course and class he teaches. The report is made while the
// routes' database is held, as every route holds it.

#include "ClassMarks.h"
#include "Pages.h"
#include "WebApp.h"
#include "data/AppFolder.h"
#include "data/ConnectionString.h"
#include "printing/Engine.h"
#include "printing/ReportError.h"
#include "printing/ReportFile.h"
#include "printing/Verification.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace tovarin::web {

using pages::Notice;

namespace {

// A text as a selection formula's literal.
QString literal(const QString& text) {
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// Letters, digits and dashes only, for the saved file's name.
QString fileName(QString name) {
    for (QChar& ch : name)
        if (!(ch.isLetterOrNumber() && ch.unicode() < 128) && ch != QLatin1Char('-'))
            ch = QLatin1Char('-');
    return name + QStringLiteral(".pdf");
}

Reply refused(Session& s, const QString& title, const QString& line, int status) {
    Reply r;
    r.status = status;
    r.body = pages::plain(&s, title, {Notice::Error, {line}});
    return r;
}

} // namespace

Reply WebApp::Unduh_Get(const Request& r, Session& s) {
    const QString what = r.path.mid(QStringLiteral("/unduh/").size());
    return withDatabase(lecturerName(s), [&](data::Connection& c) {
        printing::ReportRequest request;
        QString name;
        if (s.student()) {
            const QString nim = literal(s.nim);
            if (what == QLatin1String("khs")) {
                const QString smt = r.fields.value(QStringLiteral("smt")).trimmed();
                if (smt.isEmpty())
                    return refused(s, QStringLiteral("Semester belum dipilih"),
                                   QStringLiteral("Pilih semester di halaman Nilai Saya."), 404);
                request.reportFile = QStringLiteral("Nilai Semester.rpt");
                request.required = QStringLiteral("{Mahasiswa.NIM}=%1 and {MataKuliah.SMT}=%2")
                                       .arg(nim, literal(smt));
                name = QStringLiteral("KHS-%1-semester-%2").arg(s.nim, smt);
            } else if (what == QLatin1String("transkrip")) {
                request.reportFile = QStringLiteral("Nilai Transkrip.rpt");
                request.required = QStringLiteral("{Mahasiswa.NIM}=") + nim;
                name = QStringLiteral("Transkrip-") + s.nim;
            } else {
                request.reportFile = QStringLiteral("nilai her.rpt");
                request.required = QStringLiteral("{Mahasiswa.NIM}=") + nim;
                name = QStringLiteral("Remedial-") + s.nim;
            }
        } else {
            // Only the lecturer's own course and class, whatever is asked.
            const std::optional<Teaching> t =
                findTeaching(c, s.kodeDsn, r.fields.value(QStringLiteral("mk")),
                             r.fields.value(QStringLiteral("kelas")));
            if (!t)
                return refused(s, QStringLiteral("Bukan kelas Anda"),
                               QStringLiteral("Mata kuliah dan kelas ini tidak Anda ajar."), 403);
            if (what == QLatin1String("form")) {
                request.reportFile = QStringLiteral("form daftar nilai.rpt");
                request.required = QStringLiteral("{Mahasiswa.Kelas}=") + literal(t->kelas);
                name = QStringLiteral("Daftar-Nilai-") + t->kelas;
            } else {
                request.reportFile = QStringLiteral("Nilai Kelas.rpt");
                request.required = QStringLiteral("{Nilai.KodeMK}=%1 and {Nilai.Kelas}=%2")
                                       .arg(literal(t->kodeMK), literal(t->kelas));
                name = QStringLiteral("Nilai-Kelas-%1-%2").arg(t->kodeMK, t->kelas);
            }
        }
        request.reportFile = m_settings.folder + QLatin1Char('/') + request.reportFile;
        request.databasePath =
            data::ConnectionString::parse(data::connectionStringFor(m_settings.folder))
                .resolvedPath();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("dokumen.pdf"));
        try {
            // A student's semester card and transcript carry their codes
            // like every printed copy: one student's document, laid out
            // whole, its codes recorded before the file is written.
            if (printing::verifies(
                    printing::readReportFile(printing::resolveReportPath(request.reportFile)))) {
                printing::writePrintedPdf(*printing::buildReport(request), pdf);
            } else {
                printing::ReportStream stream(request);
                printing::writePdf(stream, pdf);
            }
        } catch (const printing::ReportError& e) {
            QTextStream(stderr) << "tovarin-web: " << r.path << ": "
                                << QString(e.message()).replace(QLatin1Char('\r'), QLatin1Char(' '))
                                << "\n";
            return refused(s, QStringLiteral("Dokumen tidak dapat dibuat"),
                           QStringLiteral("Dokumen tidak dapat dibuat saat ini. Coba lagi "
                                          "sebentar lagi, atau hubungi bagian akademik."),
                           503);
        }
        QFile file(pdf);
        Reply reply;
        if (!file.open(QIODevice::ReadOnly))
            return refused(s, QStringLiteral("Dokumen tidak dapat dibuat"),
                           QStringLiteral("Dokumen tidak dapat dibuat saat ini."), 503);
        reply.bytes = file.readAll();
        reply.contentType = QStringLiteral("application/pdf");
        reply.attachment = fileName(name);
        return reply;
    });
}

} // namespace tovarin::web
