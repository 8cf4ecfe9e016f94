#pragma once

#include "support/TestFolder.h"

#include <QString>

// Rows the remedial windows read, put straight into the tables.
namespace remedialtest {

void addStudent(const tovarin::test::TestFolder& folder, const QString& nim, const QString& name,
                const QString& kelas = QStringLiteral("MI1A"),
                const QString& jurusan = QStringLiteral("MANAJEMEN INFORMATIKA"));
void addCourse(const tovarin::test::TestFolder& folder, const QString& code, const QString& name,
               int sks = 3);
// A stored grade; Grade and Ket as grade entry would have written them.
void addGrade(const tovarin::test::TestFolder& folder, const QString& nim, const QString& code,
              double total);

// On the server: the session that next does `event` on `table` is ended by
// the server meanwhile (as a server stopped or restarted ends its sessions),
// every time, until keepLinkOn() of the same table.
void cutLinkOn(const tovarin::test::TestFolder& folder, const QString& table, const QString& event);
void keepLinkOn(const tovarin::test::TestFolder& folder, const QString& table);

} // namespace remedialtest
