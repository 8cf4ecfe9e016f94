#pragma once

#include "grades/ClassSave.h"

#include <QString>

#include <vector>

// The database of a benchmark's folder: the SQLite file, or, when
// TOVARIN_BENCH_PG names the folder of a server that tests/support/pgserver
// started, a fresh copy of that server's template database (reached over its
// Unix socket), so that the same figures are taken on both engines.
namespace tovarin::data {
class Connection;
}

namespace tovarin::bench {

bool onServer();
// "" on the file, "_pg" on the server: the end of each figure's name.
const char* suffix();
void makeDatabase(const QString& folder);
// Sets the history's triggers aside on this connection (the file's are the
// connection's own; the server's are skipped for the session), so that what
// it writes leaves no history.
void setHistoryAside(data::Connection& connection);
// The worksheet rows of class `kelas` as the grade grid holds them once the
// clerk has typed the four marks of every student (the same marks on every
// run), with their totals, grades and remarks.
std::vector<grades::GradeRow> classWithMarks(data::Connection& connection, const QString& kelas);

} // namespace tovarin::bench
