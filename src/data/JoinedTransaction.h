#pragma once

#include "Connection.h"

#include <optional>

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

private:
    std::optional<Transaction> m_own;
};

} // namespace tovarin::data
