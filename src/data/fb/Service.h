#pragma once

#include "data/fb/Attachment.h"
#include "data/fb/Handle.h"

#include <QByteArray>
#include <QString>
#include <firebird/Interface.h>
#include <vector>

namespace fb {

// What a service action is asked to do: the action tag, then its parameters in order.
class ServiceRequest {
public:
    explicit ServiceRequest(unsigned char action) : action_(action) {}
    ServiceRequest& text(unsigned char tag, const QString& value);
    ServiceRequest& number(unsigned char tag, unsigned value);

private:
    friend class Service;
    struct Item {
        enum Kind { Text, Number } kind;
        unsigned char tag;
        QByteArray text;
        unsigned number = 0;
    };
    unsigned char action_;
    std::vector<Item> items_;
};

// One piece of a running action's output.
struct ServiceOutput {
    QByteArray data;
    // False once the action has ended and every byte of its output was read.
    bool running = true;
};

// One attachment to a server's service manager: "host[/port]:service_mgr", or "service_mgr"
// alone for the engine inside this process. Move-only; detached when it goes away, which also
// ends an action still running for it.
class Service {
public:
    Service() = default;

    static Service attach(const QString& serviceName, const ConnectParams& params);

    void start(const ServiceRequest& request);
    // The next output of the running action, waiting at most `timeoutSeconds` for some.
    // `item` is isc_info_svc_line (one text line) or isc_info_svc_to_eof (raw bytes, as many
    // as are ready). An action that failed raises its error here, as the server reports it.
    ServiceOutput read(unsigned char item, int timeoutSeconds);
    void detach() { svc_.end(); }

private:
    explicit Service(Firebird::IService* svc) : svc_(svc) {}
    Handle<Firebird::IService, Detach> svc_;
};

} // namespace fb
