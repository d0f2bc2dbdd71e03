/*
 * Turns a failed status from the Firebird client into an FbError that holds the formatted message
 * and every gds code in the order they appear. Callers classify the error by testing for known
 * codes, and the first code found becomes gdsCode.
 */
#include "data/fb/FbError.h"

#include "data/fb/FbApi.h"

#include <ibase.h>

namespace fb {

FbError::FbError(const QString& message, std::vector<long> gdsCodes)
    : std::runtime_error(message.toStdString()), message_(message), codes_(std::move(gdsCodes)) {}

bool FbError::hasCode(long code) const {
    for (long c : codes_)
        if (c == code)
            return true;
    return false;
}

// True when any of the listed codes appears anywhere in the chain, not only in first place.
bool FbError::isConnectionLoss() const {
    return hasCode(isc_network_error) || hasCode(isc_net_read_err) || hasCode(isc_net_write_err) ||
           hasCode(isc_conn_lost) || hasCode(isc_lost_db_connection) || hasCode(isc_att_shutdown) ||
           hasCode(isc_shutdown) || hasCode(isc_bad_db_handle) || hasCode(isc_connect_reject);
}

bool FbError::isTextTheColumnCannotHold() const {
    return hasCode(isc_string_truncation) || hasCode(isc_transliteration_failed);
}

bool FbError::isMultipleRows() const {
    return hasCode(isc_sing_select_err);
}

void throwIfError(Firebird::IStatus* status) {
    if (!(status->getState() & Firebird::IStatus::STATE_ERRORS))
        return;
    char buffer[4096];
    unsigned len = util()->formatStatus(buffer, sizeof buffer, status);
    QString text = QString::fromUtf8(buffer, int(len)).trimmed();
    std::vector<long> codes;
    const intptr_t* v = status->getErrors();
    // Each argument is a kind followed by one value, except isc_arg_cstring, which is followed by
    // a length and a pointer. For {isc_arg_gds, isc_network_error, isc_arg_string, p, isc_arg_end}
    // the codes come out as {isc_network_error}.
    while (v && *v != isc_arg_end) {
        intptr_t kind = *v++;
        if (kind == isc_arg_cstring) {
            v += 2;
            continue;
        }
        if (kind == isc_arg_gds)
            codes.push_back(long(*v));
        ++v;
    }
    throw FbError(text, std::move(codes));
}

} // namespace fb
