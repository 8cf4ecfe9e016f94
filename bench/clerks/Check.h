#pragma once

#include <QString>

// What the campaign finds after a run, by plain SQL on the database and the
// clerks' logs. Each finding is printed as "check: NAME ok|FAIL ..." and the
// details below it; the return value is 0 when every check passed.
namespace clerks {

// The state before the run that the checks compare with: every class's
// stored marks, the students, the remedial registrations and marks. Written
// as one JSON object to `out`.
int snapshot(const QString& dir, const QString& out);

// `logs`: the folder of the clerks' *.jsonl; `snapshotFile` as written by
// snapshot(); `backupDir`: a folder whose database is the copy taken during
// the run (empty: no copy to judge); `restarts`: how many times the server
// was to be stopped and started again during the run (logged by the runner).
int check(const QString& dir, const QString& logs, const QString& snapshotFile,
          const QString& backupDir, int restarts);

} // namespace clerks
