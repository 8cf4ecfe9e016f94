#pragma once

#include "Connection.h"

#include <chrono>
#include <optional>
#include <thread>
#include <type_traits>

namespace tovarin::data {

// A transaction for one operation that may also run inside a larger one (the
// demo college makes many operations in one): when the connection already is
// in a transaction the operation becomes part of it, and the caller commits
// or rolls back the whole; otherwise it is a Transaction of its own.
class JoinedTransaction {
public:
    explicit JoinedTransaction(Connection& connection) {
        if (!connection.InTransaction())
            m_own.emplace(connection);
    }
    void commit() {
        if (m_own)
            m_own->commit();
    }
    bool own() const { return m_own.has_value(); }

private:
    std::optional<Transaction> m_own;
};

// How many times inTransaction() runs a transaction that keeps meeting a
// concurrent one, the first run included.
inline constexpr int transactionAttempts = 5;

// Runs `work` as one JoinedTransaction and returns what it returns. `work`
// must be database work only: it may run more than once. A transaction of its
// own that failed because another transaction changed the same rows at the
// same time (DbError::Cause::Serialization: a row updated by a transaction
// that committed meanwhile, a deadlock) has been rolled back whole; it is run
// again from its start, after a short pause, up to transactionAttempts times
// in all, and the last failure is thrown. As part of the caller's transaction
// it runs once: the caller's transaction is what would have to start again.
template <typename Work> auto inTransaction(Connection& connection, Work&& work) {
    for (int attempt = 1;; ++attempt) {
        bool own = false;
        try {
            JoinedTransaction transaction(connection);
            own = transaction.own();
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                transaction.commit();
                return;
            } else {
                auto result = work();
                transaction.commit();
                return result;
            }
        } catch (const DbError& e) {
            if (!own || e.cause() != DbError::Cause::Serialization ||
                attempt >= transactionAttempts)
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10 * attempt));
    }
}

} // namespace tovarin::data
