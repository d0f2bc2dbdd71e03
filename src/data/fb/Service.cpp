/*
 * Drives a server's service manager in three steps. attach builds a parameter block with the user,
 * the password and the UTF-8 file name tag, and attaches through the dispatcher. start turns a
 * ServiceRequest's action tag and its items, in the order they were added, into a start block.
 * read then asks for one output item with a timeout and parses the reply into a ServiceOutput; it
 * is called again and again until running turns false. Once a builder is made, it is disposed
 * before any later failure is thrown.
 */
#include "data/fb/Service.h"

#include "data/fb/FbApi.h"
#include "data/fb/FbError.h"

#include <ibase.h>
#include <stdexcept>

namespace fb {

namespace {

// Output arrives in blocks of at most this size (a length field of two bytes).
constexpr unsigned kBlock = 32768;

// The reply stores lengths as two bytes, lowest first: the bytes {0x10, 0x02} give 0x0210 = 528.
unsigned short length16(const unsigned char* p) {
    return static_cast<unsigned short>(p[0] | (p[1] << 8));
}

// Disposes the builder and raises the status when something went wrong while filling it.
void checkBuilder(Status& st, Firebird::IXpbBuilder* b) {
    // Every insertion shares one status, so this single check after the last one catches a failure
    // from any of them; the builder is disposed first because the throw would otherwise leave it
    // behind.
    if (st->getState() & Firebird::IStatus::STATE_ERRORS) {
        b->dispose();
        st.check();
    }
}

} // namespace

ServiceRequest& ServiceRequest::text(unsigned char tag, const QString& value) {
    items_.push_back({Item::Text, tag, value.toUtf8()});
    return *this;
}

ServiceRequest& ServiceRequest::number(unsigned char tag, unsigned value) {
    items_.push_back({Item::Number, tag, {}, value});
    return *this;
}

Service Service::attach(const QString& serviceName, const ConnectParams& params) {
    Status st;
    auto* spb = util()->getXpbBuilder(st.get(), Firebird::IXpbBuilder::SPB_ATTACH, nullptr, 0);
    st.check();
    spb->insertString(st.get(), isc_spb_user_name, params.user.toUtf8().constData());
    spb->insertString(st.get(), isc_spb_password, params.password.toUtf8().constData());
    // File names in the actions' parameters are sent as UTF-8 whatever this system's code page.
    spb->insertTag(st.get(), isc_spb_utf8_filename);
    checkBuilder(st, spb);
    const QByteArray name = serviceName.toUtf8();
    auto* svc = provider()->attachServiceManager(
        st.get(), name.constData(), spb->getBufferLength(st.get()), spb->getBuffer(st.get()));
    // The builder is disposed before the check, so a failed attach does not leave it behind.
    spb->dispose();
    st.check();
    return Service(svc);
}

void Service::start(const ServiceRequest& request) {
    if (!svc_)
        throw std::logic_error("service not attached");
    Status st;
    auto* spb = util()->getXpbBuilder(st.get(), Firebird::IXpbBuilder::SPB_START, nullptr, 0);
    st.check();
    spb->insertTag(st.get(), request.action_);
    for (const ServiceRequest::Item& i : request.items_) {
        switch (i.kind) {
        case ServiceRequest::Item::Text:
            spb->insertString(st.get(), i.tag, i.text.constData());
            break;
        case ServiceRequest::Item::Number:
            spb->insertInt(st.get(), i.tag, int(i.number));
            break;
        }
    }
    checkBuilder(st, spb);
    svc_->start(st.get(), spb->getBufferLength(st.get()), spb->getBuffer(st.get()));
    spb->dispose();
    st.check();
}

ServiceOutput Service::read(unsigned char item, int timeoutSeconds) {
    if (!svc_)
        throw std::logic_error("service not attached");
    // The timeout travels as the isc_info_svc_timeout tag and then four bytes, lowest first: 300
    // seconds gives {tag, 0x2C, 0x01, 0, 0}.
    const unsigned char send[] = {isc_info_svc_timeout,
                                  static_cast<unsigned char>(timeoutSeconds & 0xff),
                                  static_cast<unsigned char>((timeoutSeconds >> 8) & 0xff),
                                  static_cast<unsigned char>((timeoutSeconds >> 16) & 0xff),
                                  static_cast<unsigned char>((timeoutSeconds >> 24) & 0xff)};
    const unsigned char receive[] = {item};
    QByteArray buffer(int(kBlock), '\0');
    auto* buf = reinterpret_cast<unsigned char*>(buffer.data());
    Status st;
    svc_->query(st.get(), sizeof send, send, sizeof receive, receive, kBlock, buf);
    st.check();

    ServiceOutput out;
    bool sawItem = false, waiting = false;
    const unsigned char* p = buf;
    const unsigned char* end = buf + kBlock;
    // The reply is a run of tags that ends at isc_info_end or at the end of the block; each chunk
    // of the requested item is appended to data in the order it arrives.
    while (p < end && *p != isc_info_end) {
        const unsigned char tag = *p++;
        if (tag == item) {
            // A tag with no room left for its length ends the parse without an error.
            if (end - p < 2)
                break;
            const unsigned short len = length16(p);
            p += 2;
            if (len > end - p)
                throw std::runtime_error("service output longer than its block");
            out.data.append(reinterpret_cast<const char*>(p), len);
            p += len;
            sawItem = true;
        } else if (tag == isc_info_truncated || tag == isc_info_data_not_ready ||
                   tag == isc_info_svc_timeout) {
            waiting = true;
        } else {
            throw std::runtime_error("unexpected service reply");
        }
    }
    // The action has ended when an empty answer comes back with nothing left to wait for.
    out.running = !sawItem || waiting || !out.data.isEmpty();
    return out;
}

} // namespace fb
