#pragma once

#include "data/Connection.h"
#include "support/TestFolder.h"

#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tovarin::test {

// What became of work run on another PC while this one held a transaction.
struct OtherPc {
    bool waited = false; // it was still waiting when the transaction ended
    QString failure;     // the engine error it met, if any
};

// Runs `work` on a thread of its own (another PC), lets it run into the
// transaction `held` for a moment, commits `held`, and waits for the work.
OtherPc whileHeld(data::Transaction& held, const std::function<void()>& work);

// Another PC holding `table` on a thread of its own, from construction until
// it lets go: for writing (a transaction that locks it: writers of the file,
// writers of the table on the server wait), or, on the file, as a reader in
// the middle of its rows (a commit waits for it to finish). It lets go
// `releaseAfterMs` after it took the table, or at release() (-1).
class HeldElsewhere {
public:
    enum class How { Writing, Reading };
    HeldElsewhere(const TestFolder& folder, const QString& table, How how, int releaseAfterMs);
    ~HeldElsewhere();
    HeldElsewhere(const HeldElsewhere&) = delete;
    HeldElsewhere& operator=(const HeldElsewhere&) = delete;
    void release();

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_release = false;
    std::thread m_thread;
};

// Runs `look` on the window's thread `afterMs` from now, through its event
// loop (a look at the windows while they wait): posted from a thread of its
// own, it runs when the thread's events are next handled.
class LookLater {
public:
    LookLater(int afterMs, std::function<void()> look);
    ~LookLater();
    LookLater(const LookLater&) = delete;
    LookLater& operator=(const LookLater&) = delete;

private:
    std::thread m_thread;
};

} // namespace tovarin::test
