#pragma once

#include <QString>

namespace tovarin::ui {

class Adodc;
class WorkHold;

// The working tables behind the entry grids: numbered rows the operator types
// into. A reset deletes every row of the table behind `source`, one by one
// from the first, then adds `rows` rows with Nomor 1 to `rows`, each stored as
// it is added, and makes the first row current. A source of this program's
// own rows (openWorkingRows) deletes and adds only those, each new row marked
// as this program's.
void resetWorkingTable(Adodc& source, int rows);

// A new row of a source of this program's own rows (openWorkingRows) is
// marked as this program's; nothing for any other source.
void markAsOwn(Adodc& source);

// How a window has its working table.
enum class WorkingRows {
    Own,    // its own rows: no other PC sees or wipes them
    Shared, // the whole table, held by this window (a server database not yet up to date)
    Refused // shared and held elsewhere: the window closes, the holder named
};
// Binds `source` to `table` over `connectionString` and reads it: to this
// program's own rows, once the rows of programs that ended are deleted, with
// `hold` keeping the program's mark while the window lives; or, where the
// table keeps no rows per program, to the whole table, taking `sharedHold`
// for the window (refused: it closes, data/Holds.h). Throws DbError.
WorkingRows openWorkingRows(WorkHold& hold, Adodc& source, const QString& connectionString,
                            const QString& table, const QString& sharedHold);

} // namespace tovarin::ui
