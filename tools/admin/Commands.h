#pragma once

#include <QString>

// The commands of tovarin-admin. Each returns the process exit code and
// writes its messages to standard output or standard error.
namespace admin {

int init(const QString& folder);
// Makes the schema on the server the folder's DBNILAI.server names.
int initServer(const QString& folder);
// Adds to a database made by an earlier version what it lacks, as its owner.
int upgrade(const QString& folder);
// Copies the SQLite file into the empty server database of the folder's setting.
int migrate(const QString& folder, const QString& file);
int operatorAdd(const QString& folder, const QString& name, const QString& status);
int operatorPasswd(const QString& folder, const QString& name);
// Removes an operator, as the database's owner; never the last administrator.
int operatorRemove(const QString& folder, const QString& name);
int operatorList(const QString& folder);
int demo(const QString& folder);
// A relative FILE is taken in the application folder, whatever the current
// folder (a scheduled job runs in its user's home); the folder of FILE is
// made when missing.
int backup(const QString& folder, const QString& file);
// backup --auto: the day's copy backup/DBNILAI-YYYY-MM-DD.mdb (.dump on a
// server), the oldest beyond fourteen removed.
int scheduledBackup(const QString& folder);
int restore(const QString& folder, const QString& file);
// kop: prints the letterhead the reports use (the server's, or kop.txt);
// kop --set FILE: checks FILE as a letterhead and makes it the server's (as
// the owner), or the application folder's kop.txt on the file.
int letterhead(const QString& folder, const QString& file);
int check(const QString& folder);
int history(const QString& folder, const QString& nim, const QString& kodemk);

} // namespace admin
