#pragma once

#include "data/Transaction.h"

namespace data {

// Rolls a transaction back when the scope ends without commit(): a unit of work either commits
// as a whole or leaves nothing behind, whatever ended it. A rollback that fails (the connection
// is gone) is not reported: the server drops that transaction anyway.
class RollbackGuard {
public:
    explicit RollbackGuard(Transaction& tr) : tr_(tr) {}
    ~RollbackGuard() {
        if (!committed_ && tr_.active()) {
            try {
                tr_.rollback();
            } catch (...) {
            }
        }
    }
    RollbackGuard(const RollbackGuard&) = delete;
    RollbackGuard& operator=(const RollbackGuard&) = delete;

    void commit() {
        tr_.commit();
        committed_ = true;
    }

private:
    Transaction& tr_;
    bool committed_ = false;
};

} // namespace data
