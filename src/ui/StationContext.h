#pragma once

#include "data/ModuleState.h"

#include <functional>

namespace data {
class TravunoData;
}
class MessageBoxes;
class Alarm;

// What the pages of the window share: the data objects, the module-level state, the boxes, the
// alarm, and the window's own operations they call.
struct StationContext {
    data::TravunoData& db;
    ModuleState& state;
    MessageBoxes& boxes;
    Alarm& alarm;
    // Reconnects the back office and re-reads the configuration (the main window's ConectarDRAV).
    std::function<void()> ConectarDRAV;
    // Lets the window process pending events during long runs.
    std::function<void()> processEvents;
};
