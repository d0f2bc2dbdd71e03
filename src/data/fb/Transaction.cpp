/*
 * Builds the parameter block for new transactions and wraps the server's transaction handle: start
 * asks the attachment for a transaction under a given block, and the commit variants go through
 * the handle wrapper.
 */
#include "data/fb/Transaction.h"

#include "data/fb/Attachment.h"
#include "data/fb/FbApi.h"
#include "data/fb/FbError.h"

#include <ibase.h>

namespace fb {

QByteArray standardTpb() {
    // isc_tpb_version3 leads the block; the flags after it ask for read-write, read committed with
    // record versions, and no waiting on lock conflicts.
    const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                        isc_tpb_rec_version, isc_tpb_nowait};
    return QByteArray(tpb, sizeof tpb);
}

Transaction Transaction::start(const Attachment& att, const QByteArray& tpb) {
    Status st;
    auto* t = att.get()->startTransaction(st.get(), unsigned(tpb.size()),
                                          reinterpret_cast<const unsigned char*>(tpb.constData()));
    // Checked before the pointer is wrapped.
    st.check();
    return Transaction(t);
}

void Transaction::commit() {
    // On failure the handle stays ours, still active.
    tra_.endBy([](auto* t, auto* st) { t->commit(st); });
}

void Transaction::rollbackRetaining() {
    tra_.run([](auto* t, auto* st) { t->rollbackRetaining(st); });
}

void Transaction::commitRetaining() {
    tra_.run([](auto* t, auto* st) { t->commitRetaining(st); });
}

} // namespace fb
