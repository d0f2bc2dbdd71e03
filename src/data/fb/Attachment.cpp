/*
 * Attaches to or creates a Firebird database through the OO API; both build one parameter buffer
 * holding the credentials, character set, dialect 3 and an optional connect timeout, and creation
 * adds the default character set and page size. The wrapped handle answers ping, abort and drop.
 */
#include "data/fb/Attachment.h"

#include "data/fb/FbApi.h"
#include "data/fb/FbError.h"

#include <ibase.h>

namespace fb {

namespace {

Firebird::IXpbBuilder* buildDpb(Status& st, const ConnectParams& p, const QString& pageCharset) {
    auto* dpb = util()->getXpbBuilder(st.get(), Firebird::IXpbBuilder::DPB, nullptr, 0);
    st.check();
    dpb->insertString(st.get(), isc_dpb_user_name, p.user.toUtf8().constData());
    dpb->insertString(st.get(), isc_dpb_password, p.password.toUtf8().constData());
    dpb->insertString(st.get(), isc_dpb_lc_ctype, p.charset.toUtf8().constData());
    dpb->insertInt(st.get(), isc_dpb_sql_dialect, 3);
    // Zero or less leaves the server's own connect timeout.
    if (p.connectTimeout > 0)
        dpb->insertInt(st.get(), isc_dpb_connect_timeout, p.connectTimeout);
    if (!pageCharset.isEmpty())
        dpb->insertString(st.get(), isc_dpb_set_db_charset, pageCharset.toUtf8().constData());
    // Insert errors build up in one status and are checked once; the builder is disposed before
    // the error is raised.
    if (st->getState() & Firebird::IStatus::STATE_ERRORS) {
        dpb->dispose();
        st.check();
    }
    return dpb;
}

} // namespace

Attachment Attachment::attach(const QString& name, const ConnectParams& params) {
    Status st;
    auto* dpb = buildDpb(st, params, QString());
    QByteArray file = name.toUtf8();
    auto* att = provider()->attachDatabase(
        st.get(), file.constData(), dpb->getBufferLength(st.get()), dpb->getBuffer(st.get()));
    // Disposed before the check, so a failed attach does not leave the builder behind.
    dpb->dispose();
    st.check();
    return Attachment(att);
}

Attachment Attachment::create(const QString& name, const ConnectParams& params,
                              const QString& defaultCharset) {
    Status st;
    auto* dpb = buildDpb(st, params, defaultCharset);
    dpb->insertInt(st.get(), isc_dpb_page_size, 8192);
    QByteArray file = name.toUtf8();
    auto* att = provider()->createDatabase(
        st.get(), file.constData(), dpb->getBufferLength(st.get()), dpb->getBuffer(st.get()));
    dpb->dispose();
    st.check();
    return Attachment(att);
}

void Attachment::ping() const {
    att_.run([](auto* att, auto* st) { att->ping(st); });
}

void Attachment::abort() {
    if (!att_)
        return;
    Status st;
    // Whatever the server answers to the cancel is left in the local status and not checked.
    att_->cancelOperation(st.get(), fb_cancel_abort);
}

void Attachment::dropDatabase() {
    att_.endBy([](auto* att, auto* st) { att->dropDatabase(st); });
}

} // namespace fb
