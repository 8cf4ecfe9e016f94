/*
 * Empties a table through its data source and refills it with numbered rows.
 */
#include "WorkingTable.h"

#include "Adodc.h"

namespace tovarin::ui {

void resetWorkingTable(Adodc& source, int rows) {
    if (source.RecordCount() > 0) {
        source.MoveFirst();
        // Without a MoveNext, the loop relies on Delete to move on.
        while (!source.Eof())
            source.Delete();
    }
    for (int nomor = 1; nomor <= rows; ++nomor) {
        source.AddNew();
        source.setField(QStringLiteral("Nomor"), nomor);
        source.Update();
    }
    source.MoveFirst();
}

} // namespace tovarin::ui
