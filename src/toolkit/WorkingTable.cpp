/*
 * Refills the numbered rows behind an entry grid, and binds a source either to the rows carrying
 * this program's instance id or, where the table keeps none per program, to the whole table under
 * a hold.
 */
#include "WorkingTable.h"

#include "Adodc.h"
#include "WorkHold.h"
#include "data/Connection.h"
#include "data/Holds.h"

namespace tovarin::ui {

void markAsOwn(Adodc& source) {
    namespace holds = data::holds;
    if (source.hasField(holds::ownRowsColumn()))
        source.setField(holds::ownRowsColumn(), holds::instanceId());
}

void resetWorkingTable(Adodc& source, int rows) {
    if (source.RecordCount() > 0) {
        source.MoveFirst();
        // No MoveNext: the loop relies on Delete leaving the next row current, or Eof after the
        // last.
        while (!source.Eof())
            source.Delete();
    }
    for (int nomor = 1; nomor <= rows; ++nomor) {
        source.AddNew();
        source.setField(QStringLiteral("Nomor"), nomor);
        markAsOwn(source);
        source.Update();
    }
    source.MoveFirst();
}

WorkingRows openWorkingRows(WorkHold& hold, Adodc& source, const QString& connectionString,
                            const QString& table, const QString& sharedHold) {
    namespace holds = data::holds;
    data::Connection c;
    c.Open(connectionString);
    source.setConnectionString(connectionString);
    if (!holds::ownRows(c, table)) {
        if (!hold.takeOrClose(connectionString, sharedHold))
            return WorkingRows::Refused;
        source.setRecordSource(table);
        source.Refresh();
        return WorkingRows::Shared;
    }
    // The mark is held before rows are read or added, so that another program's clearing does not
    // take them for an ended program's.
    hold.keepAlive(connectionString);
    holds::clearRowsOfEndedPrograms(c, table);
    source.setRecordSource(
        QStringLiteral("select * from %1 where %2 = ?").arg(table, holds::ownRowsColumn()),
        {holds::instanceId()});
    source.Refresh();
    return WorkingRows::Own;
}

} // namespace tovarin::ui
