#pragma once

#include <QString>
#include <stdexcept>
#include <vector>

namespace Firebird {
class IStatus;
}

namespace fb {

// A failure reported by the Firebird client, carrying the server's formatted status text.
class FbError : public std::runtime_error {
public:
    FbError(const QString& message, std::vector<long> gdsCodes);
    const QString& message() const { return message_; }
    // Primary error code (first gds code), 0 when unknown.
    long gdsCode() const { return codes_.empty() ? 0 : codes_.front(); }
    bool hasCode(long code) const;
    // The connection itself is gone or cannot be made (network failure, server or database
    // shutdown, attachment killed, a server that did not take the connection in time): nothing
    // left to end cleanly.
    bool isConnectionLoss() const;
    // A text the column it meets cannot hold: longer than the column, or with a character the
    // column's character set lacks.
    bool isTextTheColumnCannotHold() const;
    // A statement meant to give back one row met several ("multiple rows in singleton select");
    // the server undid what it had done.
    bool isMultipleRows() const;

private:
    QString message_;
    std::vector<long> codes_;
};

// Throws FbError when the status holds errors.
void throwIfError(Firebird::IStatus* status);

} // namespace fb
