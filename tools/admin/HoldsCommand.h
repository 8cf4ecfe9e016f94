#pragma once

#include <QString>

namespace admin {

// Lists the holds on shared work (who, which PC, since when, live or stale),
// or, with `clear`, removes hold number `clear`: for a program that ended
// without letting go. A hold is listed as stale once its program has stopped
// renewing it; the program takes such holds over by itself.
int holds(const QString& folder, const QString& clear);

} // namespace admin
