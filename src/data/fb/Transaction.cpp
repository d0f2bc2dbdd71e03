#include "data/fb/Transaction.h"

#include "data/fb/Attachment.h"
#include "data/fb/FbApi.h"
#include "data/fb/FbError.h"

#include <ibase.h>
#include <utility>

namespace fb {

QByteArray standardTpb() {
    const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                        isc_tpb_rec_version, isc_tpb_nowait};
    return QByteArray(tpb, sizeof tpb);
}

Transaction::~Transaction() {
    if (tra_) {
        Status st;
        tra_->rollback(st.get());
        if (st->getState() & Firebird::IStatus::STATE_ERRORS)
            tra_->release();
    }
}

Transaction::Transaction(Transaction&& other) noexcept : tra_(std::exchange(other.tra_, nullptr)) {}

Transaction& Transaction::operator=(Transaction&& other) noexcept {
    if (this != &other) {
        Transaction old(std::move(*this));
        tra_ = std::exchange(other.tra_, nullptr);
    }
    return *this;
}

Transaction Transaction::start(const Attachment& att, const QByteArray& tpb) {
    Status st;
    auto* t = att.get()->startTransaction(st.get(), unsigned(tpb.size()),
                                          reinterpret_cast<const unsigned char*>(tpb.constData()));
    st.check();
    return Transaction(t);
}

void Transaction::commit() {
    if (!tra_)
        return;
    Status st;
    tra_->commit(st.get());
    st.check(); // on failure the handle stays ours, still active
    tra_ = nullptr;
}

void Transaction::commitRetaining() {
    if (!tra_)
        return;
    Status st;
    tra_->commitRetaining(st.get());
    st.check();
}

void Transaction::release() {
    if (Firebird::ITransaction* t = std::exchange(tra_, nullptr))
        t->release();
}

void Transaction::rollback() {
    if (!tra_)
        return;
    Status st;
    Firebird::ITransaction* t = std::exchange(tra_, nullptr);
    t->rollback(st.get());
    if (st->getState() & Firebird::IStatus::STATE_ERRORS) {
        t->release();
        st.check();
    }
}

} // namespace fb
