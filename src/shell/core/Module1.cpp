#include "Module1.h"

#include "data/AppFolder.h"

namespace Module1 {

using tovarin::data::Connection;
using tovarin::data::Recordset;

std::unique_ptr<Connection> Conn;
QString ConnString;
std::unique_ptr<Recordset> Rs3;
std::unique_ptr<Recordset> Rs4;
std::unique_ptr<Recordset> Rs5;
std::unique_ptr<Recordset> Rs8;
std::unique_ptr<Recordset> Rs9;
std::unique_ptr<Recordset> Rs11;

void TutupKoneksi() {
    // Re-opening under an open transaction would leave the new connection
    // locked out by the old one until the transaction's guard let go.
    if (Conn && Conn->InTransaction())
        throw tovarin::data::DbError(
            tovarin::data::DbError::Kind::Usage, QStringLiteral("BukaKoneksi"),
            QStringLiteral("koneksi tidak dapat dibuka ulang selama transaksi berjalan"));
    // The same objects, closed: whoever holds on to them keeps a valid
    // object, and every holder is empty.
    if (!Conn)
        Conn = std::make_unique<Connection>();
    Conn->Close();
    for (std::unique_ptr<Recordset>* holder : {&Rs3, &Rs4, &Rs5, &Rs8, &Rs9, &Rs11}) {
        if (*holder)
            (*holder)->Close();
        else
            *holder = std::make_unique<Recordset>();
    }
}

void BukaKoneksi() {
    TutupKoneksi();
    ConnString = tovarin::data::connectionStringFor(tovarin::data::applicationFolder());
    Conn->Open(ConnString, QString(), QString());
}

} // namespace Module1
