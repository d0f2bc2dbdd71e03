#pragma once

#include "data/fb/Handle.h"

#include <QString>
#include <firebird/Interface.h>

namespace fb {

struct ConnectParams {
    QString user;
    QString password;
    QString charset = QStringLiteral("UTF8");
    // Seconds the client waits for a remote server to take the connection; 0: its own default.
    int connectTimeout = 0;
};

// One attachment to a database. Move-only; a live attachment left behind is detached (or at
// least released) when the object goes away.
class Attachment {
public:
    Attachment() = default;

    static Attachment attach(const QString& name, const ConnectParams& params);
    // Creates the database file; pageCharset is the default character set of the new database.
    static Attachment create(const QString& name, const ConnectParams& params,
                             const QString& defaultCharset = QString());

    bool isValid() const { return bool(att_); }
    Firebird::IAttachment* get() const { return att_.get(); }
    // One round trip to the server; throws what the server (or its absence) reports.
    void ping() const;
    // Detaches; the attachment is gone afterwards even when the server reports an error.
    void detach() { att_.end(); }
    // Closes the connection on this side at once, without a word to the server: every later
    // request on it fails straight away. After "connection shutdown" (an attachment killed by
    // an administrator) the server may stop reading the connection without closing it, and
    // any request that waits for its answer would wait for ever.
    void abort();
    // Lets go of the handle; whatever the client still sends goes out on a closed connection.
    void release() { att_.release(); }
    void dropDatabase();

private:
    explicit Attachment(Firebird::IAttachment* att) : att_(att) {}
    Handle<Firebird::IAttachment, Detach> att_;
};

} // namespace fb
