#pragma once

#include "data/DataSet.h"
#include "data/Database.h"
#include "data/DetachLane.h"
#include "data/KeepOpen.h"
#include "data/Script.h"
#include "data/Transaction.h"

#include <optional>

namespace data {

// Owner of every connection, transaction, query and script the station uses for the whole run,
// each under its established name. Connection credentials come from the configuration file.
class TravunoData {
public:
    TravunoData();
    // The connections close with the program: their open transactions end with a commit.
    ~TravunoData();

    // Points the count-database connection at `nome` (this station's count or a terminal's):
    // disconnect, rename, connect (`Transaction` starts when first used, which spares a request
    // the list may never make). After a failure it stays detached,
    // holding `nome`. Returns the failure's message.
    std::optional<QString> ApontarContagem(const QString& nome);

    // The user's locale, in which every connection shows the rows it reads and the station
    // reads the numbers it is typed or shown.
    const QLocale& locale() const { return DBTRAVUNO.locale(); }
    void setLocale(const QLocale& locale);

    TravunoData(const TravunoData&) = delete;
    TravunoData& operator=(const TravunoData&) = delete;

    static const QString kDefaultBackOffice;
    static const QString kCountListSql;
    static const QString kRegistrySql;
    static const QString kTerminalSql;

    data::Database DBTRAVUNO{QStringLiteral("DBTRAVUNO")};
    data::Database DB_DAT{QStringLiteral("DB_DAT")};
    // Keeps the back office open on its server between the reconnections of DB_DAT.
    data::KeepOpen keepBackOfficeOpen;
    // Ends the back-office attachments DB_DAT lets go of, and is the only user of
    // keepBackOfficeOpen while the station runs: neither is on the operator's path.
    data::DetachLane backOfficeLane;

    data::Transaction Transaction{QStringLiteral("Transaction"), DBTRAVUNO};
    data::Transaction IBTransaction3{QStringLiteral("IBTransaction3"), DBTRAVUNO};
    data::Transaction TransProduto{QStringLiteral("TransProduto"), DB_DAT};
    data::Transaction IBTransaction1{QStringLiteral("IBTransaction1"), DB_DAT};
    data::Transaction IBTransaction2{QStringLiteral("IBTransaction2"), DB_DAT};
    data::Transaction IBTranBarra{QStringLiteral("IBTranBarra"), DB_DAT};
    data::Transaction IBTransaction4{QStringLiteral("IBTransaction4"), DB_DAT};
    data::Transaction IBTransaction5{QStringLiteral("IBTransaction5"), DB_DAT};
    data::Transaction IBTransaction6{QStringLiteral("IBTransaction6"), DB_DAT};
    data::Transaction IBTransaction7{QStringLiteral("IBTransaction7"), DB_DAT};

    data::DataSet TBContagem{QStringLiteral("TBContagem"), DBTRAVUNO, IBTransaction3};
    data::DataSet TQPesq{QStringLiteral("TQPesq"), DBTRAVUNO, Transaction};
    data::DataSet TQProcessar{QStringLiteral("TQProcessar"), DBTRAVUNO, Transaction};
    data::DataSet TBProduto{QStringLiteral("TBProduto"), DB_DAT, TransProduto};
    data::DataSet TBBarra{QStringLiteral("TBBarra"), DB_DAT, IBTranBarra};
    data::DataSet TQBusca{QStringLiteral("TQBusca"), DB_DAT, IBTransaction4};
    data::DataSet TQPesquisa{QStringLiteral("TQPesquisa"), DB_DAT, IBTransaction4};
    data::DataSet TBTer_Travuno{QStringLiteral("TBTer_Travuno"), DB_DAT, IBTransaction2};
    data::DataSet TQTerminal{QStringLiteral("TQTerminal"), DB_DAT, IBTransaction5};
    data::DataSet TQBarraZQ{QStringLiteral("TQBarraZQ"), DB_DAT, IBTransaction6};
    data::DataSet TQProdutoZQ{QStringLiteral("TQProdutoZQ"), DB_DAT, IBTransaction7};

    data::Script IBScript{QStringLiteral("IBScript"), DB_DAT, IBTransaction1};
    data::Script IBCriar_Tabela{QStringLiteral("IBCriar_Tabela"), DB_DAT, IBTransaction1};
};

} // namespace data
