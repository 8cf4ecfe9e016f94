#pragma once

namespace tovarin::ui {

class Adodc;

// The working tables behind the entry grids: numbered rows the operator types
// into. A reset deletes every row of the table behind `source`, one by one
// from the first, then adds `rows` rows with Nomor 1 to `rows`, each stored as
// it is added, and makes the first row current.
void resetWorkingTable(Adodc& source, int rows);

} // namespace tovarin::ui
