#pragma once

#include "ui/StationContext.h"

#include <QString>
#include <functional>

// The "Utilitário" menu: zeroing a stock column, clearing the count, creating PROD_CONTADO.
class MaintenanceCommands {
public:
    // setStatus shows a text in the counting page's status line (Label11).
    MaintenanceCommands(StationContext& ctx, std::function<void(const QString&)> setStatus)
        : ctx_(ctx), setStatus_(std::move(setStatus)) {}

    void Zerarestoquemdio1Click();
    void Zerarestoque1Click();
    void DRAVZerarestoque1Click();
    void Restrutura1Click();

private:
    StationContext& ctx_;
    std::function<void(const QString&)> setStatus_;
};
