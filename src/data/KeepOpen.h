#pragma once

#include "data/Database.h"
#include "data/fb/Attachment.h"

#include <QString>
#include <utility>

namespace data {

// An idle attachment of the station's own to the database that another connection drops and
// attaches again on every reconnection. While it lasts the server keeps that database open: a
// reconnection that left the database with no attachment would make the server close it, and
// an attach arriving during that close waits about a second. It runs no statement and holds no
// transaction; a failure to hold is ignored, since holding only saves time.
class KeepOpen {
public:
    // Credentials are asked for at every attach, as the connection being followed does.
    void setCredentialsProvider(Database::CredentialsProvider provider) {
        credentials_ = std::move(provider);
    }

    // Holds the database named `name` (as the configuration gives it): attached again when the
    // name changed (before the old one is let go) or when the server no longer knows the
    // attachment. An empty name lets go. Neither the ping nor the attach waits longer than
    // `limitMs` (the call limit of the connection followed; 0 waits as long as it takes).
    void follow(const QString& name, int limitMs);
    void release();

    bool holding() const { return att_.isValid(); }
    // The database name held, as the configuration gives it; empty when nothing is held.
    const QString& heldName() const { return name_; }
    // Off: holds nothing (lets the benchmarks measure the station without it).
    void setEnabled(bool on);

private:
    Database::CredentialsProvider credentials_;
    fb::Attachment att_;
    int limitMs_ = 0; // the limit of the connection followed when it was last followed
    QString name_;
    bool enabled_ = true;
};

} // namespace data
