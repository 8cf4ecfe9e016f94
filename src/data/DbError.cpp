#include "DbError.h"

namespace tovarin::data {

namespace {
std::string describe(DbError::Kind kind, const QString& subject, const QString& engineMessage) {
    const char* what = kind == DbError::Kind::Open ? "cannot open database " : "statement failed: ";
    return (QString::fromLatin1(what) + subject + QStringLiteral(": ") + engineMessage)
        .toStdString();
}
} // namespace

DbError::DbError(Kind kind, QString subject, QString engineMessage, Cause cause)
    : std::runtime_error(describe(kind, subject, engineMessage)), m_kind(kind),
      m_subject(std::move(subject)), m_engineMessage(std::move(engineMessage)), m_cause(cause) {}

QString DbError::summary(Cause cause) {
    switch (cause) {
    case Cause::Busy:
        return QStringLiteral("Database sedang dipakai program lain (terkunci).");
    case Cause::ReadOnly:
        return QStringLiteral(
            "Database tidak dapat diubah: berkas atau foldernya hanya dapat dibaca.");
    case Cause::Full:
        return QStringLiteral("Disk penuh: perubahan tidak dapat disimpan.");
    case Cause::Serialization:
        return QStringLiteral("Data yang sama diubah pengguna lain pada saat yang sama; tidak "
                              "ada yang disimpan.");
    case Cause::ConnectionLost:
        return QStringLiteral("Hubungan ke server database terputus; tidak ada yang disimpan.");
    case Cause::Other:
        break;
    }
    return QString();
}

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
    case Cause::Other:
        break;
    }
    return QString();
}

QString DbError::message() const {
    // A server that cannot be reached at all (nothing answers at its
    // address, it refuses the login): nothing was under way to be lost.
    if (m_kind == Kind::Open && m_cause == Cause::ConnectionLost)
        return QStringLiteral("Server database tidak dapat dihubungi.\rPeriksa jaringan dan "
                              "server database, lalu coba lagi.\r\rKeterangan untuk "
                              "administrator:\r") +
               m_subject + QStringLiteral("\r") + m_engineMessage;
    // A lock that outlasted the wait: the rest of the save was undone.
    const QString undone = m_nothingStored && m_cause == Cause::Busy
                               ? QStringLiteral(" Tidak ada yang disimpan.")
                               : QString();
    if (m_cause != Cause::Other)
        return summary(m_cause) + undone + QLatin1Char('\r') + advice(m_cause) +
               QStringLiteral("\r\rKeterangan untuk administrator:\r") + m_subject +
               QStringLiteral("\r") + m_engineMessage;
    switch (m_kind) {
    case Kind::Open:
        return QStringLiteral("Database tidak dapat dibuka:\r") + m_subject + QStringLiteral("\r") +
               m_engineMessage;
    case Kind::Statement:
        return QStringLiteral("Perintah database gagal:\r") + m_subject + QStringLiteral("\r") +
               m_engineMessage;
    case Kind::Usage:
        break;
    }
    return QStringLiteral("Kesalahan database:\r") + m_subject + QStringLiteral("\r") +
           m_engineMessage;
}

} // namespace tovarin::data
