#pragma once

#include "station/ModuleState.h"

#include <functional>

namespace data {
class TravunoData;
}
namespace station {
class Station;
}
class MessageBoxes;
class Alarm;

// The services every operation is handed: the data objects, the module-level state, the boxes,
// the alarm, the station core, and the event pump that keeps the window alive during long runs.
struct StationContext {
    data::TravunoData& db;
    ModuleState& state;
    MessageBoxes& boxes;
    Alarm& alarm;
    station::Station& station;
    // Lets pending events be processed during long runs.
    std::function<void()> processEvents;
};
