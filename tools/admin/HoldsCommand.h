#pragma once

#include "data/ShareLock.h"

#include <QString>

namespace admin {

// Takes the lock of a database on a network share (data/ShareLock.h) for a
// command that writes the file, as the program takes it at its login, under
// the computer user's login name and the command. 0 when it is held (or the
// folder is not shared); otherwise the message is written and the exit status
// returned: busyStatus while another program has the database.
int holdShare(tovarin::data::sharelock::ShareLock& lock, const QString& folder,
              const QString& command);

// Lists the holds on shared work (who, which PC, since when, live or stale),
// or, with `clear`, removes hold number `clear`: for a program that ended
// without letting go. A hold is listed as stale once its program has stopped
// renewing it; the program takes such holds over by itself. A database on a
// network share also has its lock file listed (judged live or stale, which
// takes a few seconds); `clear` "lock" removes it once it is judged stale.
int holds(const QString& folder, const QString& clear);

} // namespace admin
