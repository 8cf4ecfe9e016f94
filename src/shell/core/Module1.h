#pragma once

#include "data/Connection.h"
#include "data/Recordset.h"

#include <QString>

#include <memory>

// The shared connection every screen works through. BukaKoneksi closes the
// connection and every holder and opens the application folder's database
// again; a look-up opened into a holder before a call is gone after it. The
// objects themselves stay the same for the whole run, so a pointer or reference
// to Conn or a holder stays valid across calls.
namespace Module1 {

extern std::unique_ptr<tovarin::data::Connection> Conn;
extern QString ConnString;
extern std::unique_ptr<tovarin::data::Recordset> Rs3;
extern std::unique_ptr<tovarin::data::Recordset> Rs4;
extern std::unique_ptr<tovarin::data::Recordset> Rs5;
extern std::unique_ptr<tovarin::data::Recordset> Rs8;
extern std::unique_ptr<tovarin::data::Recordset> Rs9;
extern std::unique_ptr<tovarin::data::Recordset> Rs11;

// Throws tovarin::data::DbError when the database cannot be opened (the
// connection and holders are closed all the same), and refuses, changing
// nothing, while a transaction is open on Conn.
void BukaKoneksi();
// Closes the connection and every holder, as the first half of BukaKoneksi
// (e.g. while the database is replaced by a copy); refuses, changing
// nothing, while a transaction is open on Conn.
void TutupKoneksi();

} // namespace Module1
