#pragma once

#include "data/fb/Handle.h"

#include <QByteArray>
#include <firebird/Interface.h>

namespace fb {

class Attachment;

// Transaction parameter block used by every transaction of the station: read committed,
// record version, no wait, read-write.
QByteArray standardTpb();

// One transaction handle. Move-only; one left active when the object goes away is rolled back.
class Transaction {
public:
    Transaction() = default;

    static Transaction start(const Attachment& att, const QByteArray& tpb = standardTpb());

    bool isActive() const { return bool(tra_); }
    Firebird::ITransaction* get() const { return tra_.get(); }
    void commit();
    void commitRetaining();
    // The transaction is gone afterwards even when the server reports an error.
    void rollback() { tra_.end(); }
    // Undoes the work and goes on as a new transaction under the same handle: one request.
    void rollbackRetaining();
    // Lets go of the handle without a request to the server (its connection is lost).
    void release() { tra_.release(); }

private:
    explicit Transaction(Firebird::ITransaction* t) : tra_(t) {}
    Handle<Firebird::ITransaction, Rollback> tra_;
};

} // namespace fb
