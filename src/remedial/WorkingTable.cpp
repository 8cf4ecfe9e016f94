#include "WorkingTable.h"

#include "data/AppFolder.h"
#include "toolkit/Adodc.h"

namespace tovarin::remedial {

QString gridConnectionString() {
    return QStringLiteral("PROVIDER=SQLite;Data Source=") + data::applicationFolder() +
           QStringLiteral("\\DBnilai.mdb");
}

void resetWorkingTable(ui::Adodc& source, int rows) {
    if (source.RecordCount() > 0) {
        source.MoveFirst();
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

} // namespace tovarin::remedial
