/*
 * Turns a database failure into two texts: an English one fixed at construction for what(), and an
 * Indonesian one that message() puts together on each call. The second is chosen from the cause
 * first and the kind only as a fallback, and it goes from what happened, through what was or
 * wasn't stored, to what to do and the details for the administrator. Because it is built late,
 * setNothingStored() and setStoredBefore() can still change it while the error travels up, but
 * they never change what().
 */
#include "DbError.h"

namespace tovarin::data {

namespace {
// Every kind but Open, Usage included, takes the second prefix: Open with subject "a.db" and
// engine message "locked" gives "cannot open database a.db: locked".
std::string describe(DbError::Kind kind, const QString& subject, const QString& engineMessage) {
    const char* what = kind == DbError::Kind::Open ? "cannot open database " : "statement failed: ";
    return (QString::fromLatin1(what) + subject + QStringLiteral(": ") + engineMessage)
        .toStdString();
}
} // namespace

// The base class is initialized before the members, so describe() reads both strings before they
// are moved from.
DbError::DbError(Kind kind, QString subject, QString engineMessage, Cause cause)
    : std::runtime_error(describe(kind, subject, engineMessage)), m_kind(kind),
      m_subject(std::move(subject)), m_engineMessage(std::move(engineMessage)), m_cause(cause) {}

namespace {
// What happened, without the full stop; and whether the cause itself means
// that the transaction it met was undone.
QString happened(DbError::Cause cause) {
    using Cause = DbError::Cause;
    switch (cause) {
    case Cause::Busy:
        return QStringLiteral("Database sedang dipakai program lain (terkunci)");
    case Cause::ReadOnly:
        return QStringLiteral(
            "Database tidak dapat diubah: berkas atau foldernya hanya dapat dibaca");
    case Cause::Full:
        return QStringLiteral("Disk penuh: perubahan tidak dapat disimpan");
    case Cause::Serialization:
        return QStringLiteral("Data yang sama diubah pengguna lain pada saat yang sama");
    case Cause::ConnectionLost:
        return QStringLiteral("Hubungan ke server database terputus");
    case Cause::ChangedElsewhere:
        return QStringLiteral("Baris ini telah diubah atau dihapus di tempat lain; "
                              "data dibaca ulang");
    case Cause::Denied:
        return QStringLiteral("Server database menolak perintah ini: login PC ini tidak berhak "
                              "melakukannya");
    case Cause::Newer:
        return QStringLiteral("Database ini dibuat oleh versi Tovarin yang lebih baru daripada "
                              "program ini; database tidak diubah");
    // Both give the empty string, which summary() takes as having no sentence of its own.
    case Cause::Held:
    case Cause::Other:
        break;
    }
    return QString();
}

// For these causes summary() itself says that nothing was stored, without m_nothingStored being
// set.
bool undoesAll(DbError::Cause cause) {
    return cause == DbError::Cause::Serialization || cause == DbError::Cause::ConnectionLost;
}
} // namespace

QString DbError::summary(Cause cause) {
    const QString what = happened(cause);
    // Returning here keeps a cause without a text from becoming a lone full stop.
    if (what.isEmpty())
        return what;
    return what +
           (undoesAll(cause) ? QStringLiteral("; tidak ada yang disimpan.") : QStringLiteral("."));
}

// Kept apart from summary() so that message() can put the stored sentence between the two.
QString DbError::advice(Cause cause) {
    switch (cause) {
    case Cause::Busy:
        return QStringLiteral("Tunggu sebentar, lalu coba lagi.");
    case Cause::ReadOnly:
        return QStringLiteral("Mintalah administrator memeriksa hak tulis folder database.");
    case Cause::Full:
        return QStringLiteral("Kosongkan ruang disk, lalu coba lagi.");
    case Cause::Serialization:
        return QStringLiteral("Coba lagi.");
    case Cause::ConnectionLost:
        return QStringLiteral("Periksa jaringan, lalu coba lagi.");
    case Cause::ChangedElsewhere:
        return QStringLiteral("Periksa baris itu, lalu ulangi perubahan Anda.");
    case Cause::Denied:
        return QStringLiteral("Mintalah administrator memeriksa hak login PC ini di server.");
    case Cause::Newer:
        return QStringLiteral("Pasang Tovarin versi terbaru di PC ini, lalu coba lagi.");
    case Cause::Held:
    case Cause::Other:
        break;
    }
    return QString();
}

// The heading is written even when both parts are empty; the carriage return between them only
// when both have text.
QString DbError::forAdministrator(const QString& subject, const QString& detail) {
    return QStringLiteral("\r\rKeterangan untuk administrator:\r") + subject +
           (subject.isEmpty() || detail.isEmpty() ? QString() : QStringLiteral("\r")) + detail;
}

QString DbError::passOn() {
    return QStringLiteral("Sampaikan keterangan di bawah ini kepada administrator.");
}

QString DbError::message() const {
    // This must come before the lookups by cause, since Held has neither summary nor advice; the
    // administrator's part is left out too.
    if (m_cause == Cause::Held)
        return m_engineMessage;
    // The call is qualified because the local variable hides the function of the same name from
    // its own declaration on.
    const QString forAdministrator = DbError::forAdministrator(m_subject, m_engineMessage);
    // A server that cannot be reached at all (nothing answers at its
    // address, it refuses the login): nothing was under way to be lost.
    if (m_kind == Kind::Open && m_cause == Cause::ConnectionLost)
        return QStringLiteral("Server database tidak dapat dihubungi.\rPeriksa jaringan dan "
                              "server database, lalu coba lagi.") +
               forAdministrator;
    // What was stored before the failure, when something was: it replaces
    // the word that nothing was.
    const QString stored = m_storedBefore.isEmpty() ? QString() : QLatin1Char(' ') + m_storedBefore;
    if (m_cause != Cause::Other) {
        // A lock that outlasted the wait: the rest of the save was undone.
        const QString undone = m_nothingStored && m_cause == Cause::Busy
                                   ? QStringLiteral(" Tidak ada yang disimpan.")
                                   : QString();
        // With something stored, summary() would contradict it for Serialization and
        // ConnectionLost, so the bare happened() text is used and `undone` is dropped. Busy with
        // m_nothingStored and nothing stored before ends in "(terkunci). Tidak ada yang disimpan."
        const QString what = stored.isEmpty() ? summary(m_cause) + undone
                                              : happened(m_cause) + QLatin1Char('.') + stored;
        return what + QLatin1Char('\r') + advice(m_cause) + forAdministrator;
    }
    // Anything else: the operator can only pass the details on.
    QString what;
    switch (m_kind) {
    case Kind::Open:
        what = QStringLiteral("Database tidak dapat dibuka.");
        break;
    case Kind::Statement:
        what = QStringLiteral("Perintah database gagal.");
        break;
    case Kind::Usage:
        what = QStringLiteral("Kesalahan database.");
        break;
    }
    // `stored` is empty or brings its own leading space, so it can follow the full stop directly.
    return what + stored + QLatin1Char('\r') + passOn() + forAdministrator;
}

} // namespace tovarin::data
