#pragma once

#include "data/Connection.h"

#include <QString>

#include <functional>

namespace tovarin::test {

// What became of work run on another PC while this one held a transaction.
struct OtherPc {
    bool waited = false; // it was still waiting when the transaction ended
    QString failure;     // the engine error it met, if any
};

// Runs `work` on a thread of its own (another PC), lets it run into the
// transaction `held` for a moment, commits `held`, and waits for the work.
OtherPc whileHeld(data::Transaction& held, const std::function<void()>& work);

} // namespace tovarin::test
