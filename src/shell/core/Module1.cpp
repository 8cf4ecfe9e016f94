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

void BukaKoneksi() {
    Conn = std::make_unique<Connection>();
    Rs3 = std::make_unique<Recordset>();
    Rs4 = std::make_unique<Recordset>();
    Rs5 = std::make_unique<Recordset>();
    Rs8 = std::make_unique<Recordset>();
    Rs9 = std::make_unique<Recordset>();
    Rs11 = std::make_unique<Recordset>();
    ConnString = tovarin::data::connectionStringFor(tovarin::data::applicationFolder());
    Conn->Open(ConnString, QString(), QString());
}

} // namespace Module1
