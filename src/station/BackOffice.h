#pragma once

#include "station/ModuleState.h"

#include <QString>
#include <optional>
#include <vector>

namespace data {
class DataSet;
class Transaction;
class TravunoData;
} // namespace data

// What differs between the two back-office schemas the station serves, DRAV and ZQ: one value of
// this type for each (BackOffice::Drav(), BackOffice::Zq()). Operations take the kind they work
// on and read its tables, columns and statements here instead of asking which kind it is.
struct BackOffice {
    // The kind's name as the feed's record keeps it.
    QString nome;

    // The lookup of the entry flow: a barcode's product code, then that product's description.
    struct Procura {
        QString sqlProduto;   // one parameter, :valor, the barcode
        QString sqlDescricao; // one parameter, :valor, the product code
    };
    Procura procura;

    // The terminal registry: its dataset and transaction in TravunoData, its statement and the
    // columns of an entry.
    data::DataSet data::TravunoData::*registro;
    data::Transaction data::TravunoData::*transacaoRegistro;
    QString sqlRegistro;
    QString campoChave;    // the entry's key, the order entries were added in
    QString campoNome;     // the terminal's name (DRAV) or owner (ZQ)
    QString campoCaminho;  // the count database's name
    QString campoTerceiro; // the reference (DRAV) or the operator (ZQ)
    // A column every entry of this station's own carries, with its value; none on ZQ.
    std::optional<std::pair<QString, QString>> marcaRegistro;
    bool exigeNomeECaminho; // an entry without a name or a path is not stored
    QString perguntaRemover;
    // Viewing a terminal that cannot be attached names it in a box (DRAV) or says nothing (ZQ);
    // ZQ opens its registry first, DRAV views only what its list shows.
    bool avisaTerminalInacessivel;
    bool abreRegistroAoVisualizar;
    // Showing the processing tab opens the page of this registry on the selected terminal's
    // count (ZQ); DRAV shows the registry alone.
    bool mostraTerminalAoAbrir;

    // The feed: a terminal's rows (DRAV one per barcode and operation, summed; ZQ each row).
    QString sqlLinhasAlimentacao;
    // Codes at least this long are looked up as they are; shorter ones become 13 digits. DRAV
    // makes every code 13 digits (a longer one keeps its rightmost 13).
    std::optional<int> codigoMantidoDesde;
    // The feed's barcode question: dataset, statement, its parameter and the product column.
    data::DataSet data::TravunoData::*barra;
    QString sqlBarra;
    QString parametroBarra;
    QString campoProdutoBarra;
    // The stock update: dataset, the product key's parameter and column, the transaction that
    // holds one terminal's updates.
    data::DataSet data::TravunoData::*produto;
    QString chaveProduto;
    data::Transaction data::TravunoData::*transacaoAlimentacao;
    bool avisaFalhaDeLinha; // ZQ says "oPS" for each row that failed

    // A stock column the feed changes, with the name the station's texts give it.
    struct Estoque {
        ModuleState::TipoEstoque tipo;
        QString coluna;      // as the feed's record keeps it: EST1, ESTMEDIO, EST_F
        QString nome;        // empty when the texts never name it
        QString nomeAoZerar; // in the zeroing command's question
        QString sqlZerar;
        QString sqlMais; // parameters :qtde and the product key
        QString sqlMenos;
        // The same updates with the product found by the barcode question inside them (the
        // first row's product code, trimmed; none when it is empty): parameters :qtde and the
        // barcode's.
        QString sqlMaisPelaBarra;
        QString sqlMenosPelaBarra;
        QString sqlProdutos; // the product rows the update reaches: code, description, stock
    };
    // DRAV: EST1 and ESTMEDIO, chosen by the feed's question; ZQ: EST_F only.
    std::vector<Estoque> estoques;
    bool perguntaEstoque; // the feed asks which column (DRAV); else it asks to confirm

    // The column of `tipo`; a kind with one column always takes it. Throws when none is chosen.
    const Estoque& estoque(ModuleState::TipoEstoque tipo) const;
    // The code a feed row is looked up by; throws ConversionError when it is no whole number.
    QString normalizar(const QString& codigo) const;

    static const BackOffice& Drav();
    static const BackOffice& Zq();
};

// The station keeps no setting for the kind: each behaviour below looks at the configured
// back-office path (vCaminhoDados) in its own way, and a path may select DRAV for one and not for
// another (it holds "DRAV" but not "DRAV.", or both "DRAV" and "ZQ").

// Start-up and every reconnection: the DRAV set-up (the TEMP generator, this station's registry
// row) runs for a path holding "DRAV.".
bool PreparaRetaguardaDrav(const QString& caminhoDados);
// The processing tab: the ZQ registry for a path holding "ZQ" or "zq", else the DRAV one.
const BackOffice& RegistroDoCaminho(const QString& caminhoDados);
// The product lookup: a word is searched by name, and a code looked up in BARRA and PRODUTO, for
// a path holding "DRAV"; a code is (also, afterwards) looked up in COD_BARRA and PRODUTOS for a
// path holding "ZQ" or "zq".
bool ProcuraNaDrav(const QString& caminhoDados);
bool ProcuraNaZq(const QString& caminhoDados);
