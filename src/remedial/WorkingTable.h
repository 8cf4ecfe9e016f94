#pragma once

#include <QString>

// The working tables behind the remedial grids, which ui::resetWorkingTable
// empties and renumbers.
namespace tovarin::remedial {

// The grids' own connection string: the application folder and
// "\DBnilai.mdb", which names the same file as the shared connection's
// "\DBNILAI.mdb" (file names are matched without regard to case).
QString gridConnectionString();

} // namespace tovarin::remedial
