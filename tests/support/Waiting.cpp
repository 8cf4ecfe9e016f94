#include "Waiting.h"

#include "data/DbError.h"

#include <QTest>

#include <atomic>
#include <thread>

namespace tovarin::test {

OtherPc whileHeld(data::Transaction& held, const std::function<void()>& work) {
    OtherPc result;
    std::atomic<bool> done = false;
    std::thread other([&] {
        try {
            work();
        } catch (const data::DbError& e) {
            result.failure = e.what();
        }
        done = true;
    });
    QTest::qWait(300);
    result.waited = !done;
    held.commit();
    other.join();
    return result;
}

} // namespace tovarin::test
