#pragma once

#include "station/ModuleState.h"
#include "station/StationContext.h"

#include <QString>
#include <functional>

namespace data {
class DataSet;
class Transaction;
} // namespace data

// The "Utilitário" menu: zeroing a stock column, clearing the count, creating PROD_CONTADO.
// A zeroing that fails is rolled back and shown with the database's error instead of
// "Concluido!"; "Restrutura" shows nothing either way.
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
    // A DRAV stock column of every product set to 0, after the question that names it.
    void zerarEstoque(ModuleState::TipoEstoque tipo);
    // Asks, runs `sql` on `ds` and commits `tr`; `sqlDepois` is the statement `ds` keeps after.
    void zerar(const QString& pergunta, data::DataSet& ds, data::Transaction& tr,
               const QString& sql, const QString& sqlDepois = QString());

    StationContext& ctx_;
    std::function<void(const QString&)> setStatus_;
};
