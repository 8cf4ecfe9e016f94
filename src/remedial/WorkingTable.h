#pragma once

#include <QString>

namespace tovarin::ui {
class Adodc;
}

// The working tables behind the remedial grids: numbered rows the operator
// types into, emptied and renumbered at every reset.
namespace tovarin::remedial {

// The grids' own connection string: the application folder and
// "\DBnilai.mdb", which names the same file as the shared connection's
// "\DBNILAI.mdb" (file names are matched without regard to case).
QString gridConnectionString();

// Deletes every row of the table behind `source`, one by one from the first,
// then adds `rows` rows with Nomor 1 to `rows`, each stored as it is added,
// and makes the first row current.
void resetWorkingTable(ui::Adodc& source, int rows);

} // namespace tovarin::remedial
