#pragma once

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
    ~Transaction();
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&& other) noexcept;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    static Transaction start(const Attachment& att, const QByteArray& tpb = standardTpb());

    bool isActive() const { return tra_ != nullptr; }
    Firebird::ITransaction* get() const { return tra_; }
    void commit();
    void commitRetaining();
    void rollback();
    // Lets go of the handle without a request to the server (its connection is lost).
    void release();

private:
    explicit Transaction(Firebird::ITransaction* t) : tra_(t) {}
    Firebird::ITransaction* tra_ = nullptr;
};

} // namespace fb
