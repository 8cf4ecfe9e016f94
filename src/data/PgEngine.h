#pragma once

#include "Engine.h"
#include "ServerSetting.h"

namespace tovarin::data::engine {

// Connects to the PostgreSQL database of `setting` over libpq. The
// connection names itself to the server (application_name: the program, the
// operator and the PC), waits at most `lockTimeoutMs` for a lock, and, for
// reports, runs every statement in a read-only transaction as the setting's
// report user. A statement that waits long for its answer says so
// (Waiting.h), naming the programs whose locks it waits for by their
// application_name. Throws DbError (kind Open) when the server cannot be
// reached or refuses.
std::shared_ptr<Session> openPostgres(const ServerSetting& setting, Access access,
                                      int lockTimeoutMs);

// A connection closed leaves its session idle a while (at most a minute) for
// the next connection of the same kind, so opening again costs no new server
// connection. This closes the process's idle sessions now: before the
// server's connections to the database are counted.
void closeIdleSessions();

} // namespace tovarin::data::engine
