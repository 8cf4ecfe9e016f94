#pragma once

#include "support/TestFolder.h"

#include <QString>

namespace tovarin::test {

// A hold on `what` taken by another program: SITI on TU-PC3 since
// holdSince(), its program's last heartbeat `beatSecondsAgo` ago (past the
// stale limit for a program killed or a PC switched off).
void holdElsewhere(const TestFolder& folder, const QString& what, int beatSecondsAgo = 5);
// "<what> sedang dikerjakan oleh SITI di TU-PC3 sejak <time>", as the
// refusal of holdElsewhere's hold reads.
QString heldMessage(const QString& what);

} // namespace tovarin::test
