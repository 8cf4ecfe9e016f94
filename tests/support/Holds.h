#pragma once

#include "support/TestFolder.h"

#include <QString>

namespace tovarin::test {

// A hold on `what` taken by another program: SITI on TU-PC3 since
// holdSince(), its program's last heartbeat `beatSecondsAgo` ago. A program
// whose heartbeat is recent runs: a connection of its own holds its mark
// until letGoElsewhere() or the next test's folder; one past the stale limit
// is a program killed or a PC switched off, and holds none.
void holdElsewhere(const TestFolder& folder, const QString& what, int beatSecondsAgo = 5);
// The other program runs (holds its mark), holding nothing.
void otherProgramRuns(const TestFolder& folder);
// A hold of a program killed a moment ago ("program mati"): its heartbeat
// recent, its mark gone.
void holdOfAKilledProgram(const TestFolder& folder, const QString& what);
// Ends the other program: its mark goes, its rows stay.
void letGoElsewhere();
// "<what> sedang dikerjakan oleh SITI di TU-PC3 sejak <time>", as the
// refusal of holdElsewhere's hold reads.
QString heldMessage(const QString& what);
// The same with what to do, as a screen refusing the hold says it: the
// seconds it would take to go stale are left out ("... dalam ").
QString heldRefusalStart(const QString& what);

} // namespace tovarin::test
