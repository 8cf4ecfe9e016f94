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
    : std::runtime_error(describe(kind, subject, engineMessage)), m_kind(kind), m_cause(cause),
      m_subject(std::move(subject)), m_engineMessage(std::move(engineMessage)) {}

QString DbError::message() const {
    // What the clerk can do about it comes first; nothing of the step was stored.
    switch (m_cause) {
    case Cause::Busy:
        return QStringLiteral("Data sedang dipakai pengguna lain terlalu lama; tidak ada yang "
                              "disimpan. Coba lagi sebentar lagi.\r") +
               m_engineMessage;
    case Cause::Serialization:
        return QStringLiteral("Data yang sama diubah pengguna lain pada saat yang sama; tidak "
                              "ada yang disimpan. Coba lagi.\r") +
               m_engineMessage;
    case Cause::ConnectionLost:
        return QStringLiteral("Hubungan ke server database terputus; tidak ada yang disimpan. "
                              "Periksa jaringan, lalu coba lagi.\r") +
               m_engineMessage;
    case Cause::Other:
        break;
    }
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
