#pragma once

#include "data/fb/Attachment.h"

#include <QStringList>

namespace data {

// The demo under drive C: the configuration file naming both databases by bare paths (so the
// embedded engine opens them and no server is needed), a DRAV back office with the demo store,
// an empty count database and the alarm sound.
inline constexpr const char* DemoBackOffice = "C:\\Travuno\\Dados\\DRAV.FDB";
inline constexpr const char* DemoCountDatabase = "C:\\Travuno\\Dados\\TRAVUNO.FDB";

// Makes whatever part of the demo is missing, leaving existing files alone, and returns the
// local paths made, in order. A database whose creation fails is removed again, so that the
// next run makes it afresh.
QStringList prepareDemo(const fb::ConnectParams& params);

} // namespace data
