#include "maintenance/MaintenanceCommands.h"

#include "station/BackOffice.h"

#include "data/RollbackGuard.h"
#include "data/TravunoData.h"
#include "station/MessageBoxes.h"

#include <exception>

namespace {

const QString kAguarde = QStringLiteral("Aguarde processando ...");
const QString kConcluido = QStringLiteral("Concluido!");

} // namespace

void MaintenanceCommands::zerar(const QString& pergunta, data::DataSet& ds, data::Transaction& tr,
                                const QString& sql, const QString& sqlDepois) {
    if (ctx_.boxes.question(pergunta)) {
        setStatus_(kAguarde);
        try {
            // A column that was never zeroed must not look zeroed: the count would be fed on top.
            data::RollbackGuard unidade(tr);
            ds.close();
            ds.setSql(sql);
            ds.execSQL();
            ds.close();
            if (!sqlDepois.isEmpty())
                ds.setSql(sqlDepois);
            unidade.commit();
        } catch (const std::exception& e) {
            if (!sqlDepois.isEmpty())
                ds.setSql(sqlDepois);
            setStatus_(QString());
            ctx_.boxes.error(QString::fromUtf8(e.what()));
            return;
        }
    }
    setStatus_(QString());
    ctx_.boxes.message(kConcluido);
}

void MaintenanceCommands::zerarEstoque(ModuleState::TipoEstoque tipo) {
    const BackOffice::Estoque& e = BackOffice::Drav().estoque(tipo);
    zerar(QStringLiteral("Confirma zerar o campo %1?").arg(e.nomeAoZerar), ctx_.db.TBProduto,
          ctx_.db.TransProduto, e.sqlZerar);
}

void MaintenanceCommands::Zerarestoquemdio1Click() {
    zerarEstoque(ModuleState::TipoEstoque::EST1);
}

void MaintenanceCommands::Zerarestoque1Click() {
    zerarEstoque(ModuleState::TipoEstoque::ESTMEDIO);
}

void MaintenanceCommands::DRAVZerarestoque1Click() {
    // The counted-rows list gets its own statement back, so that it opens again afterwards.
    zerar(QStringLiteral("Confirma zerar Travuno?"), ctx_.db.TQPesq, ctx_.db.Transaction,
          QStringLiteral("delete from CONTAGEM"), data::TravunoData::kCountListSql);
}

void MaintenanceCommands::Restrutura1Click() {
    try {
        ctx_.db.IBCriar_Tabela.validate();
        ctx_.db.IBCriar_Tabela.execute();
    } catch (...) {
        // silent by design: a second run finds the table already there
    }
}
