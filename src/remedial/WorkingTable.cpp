/*
 * Builds the remedial grids' connection string, reading the application folder at each call.
 */
#include "WorkingTable.h"

#include "data/AppFolder.h"

namespace tovarin::remedial {

QString gridConnectionString() {
    return QStringLiteral("PROVIDER=SQLite;Data Source=") + data::applicationFolder() +
           QStringLiteral("\\DBnilai.mdb");
}

} // namespace tovarin::remedial
