#include "Engine.h"

namespace tovarin::data::engine {

void Session::execute(const QString& statement, const Params& params) {
    Statement& stmt = prepareCached(statement);
    stmt.bind(params);
    while (stmt.step()) {
    }
    // A finished statement holds nothing open that a commit would wait for.
    stmt.reset();
}

} // namespace tovarin::data::engine
