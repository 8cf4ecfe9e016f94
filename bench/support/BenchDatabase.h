#pragma once

#include <QString>

// The database of a benchmark's folder: the SQLite file, or, when
// TOVARIN_BENCH_PG names the folder of a server that tests/support/pgserver
// started, a fresh copy of that server's template database (reached over its
// Unix socket), so that the same figures are taken on both engines.
namespace tovarin::bench {

bool onServer();
// "" on the file, "_pg" on the server: the end of each figure's name.
const char* suffix();
void makeDatabase(const QString& folder);

} // namespace tovarin::bench
