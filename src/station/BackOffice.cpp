/*
 * Describes the DRAV and ZQ back offices as two BackOffice values, each built once on first use,
 * and picks which one a configured data path refers to. The helper estoque composes a stock
 * column's update and select statements from table, column and key names, so each kind states only
 * those names and its product-from-barcode subquery. BackOffice::estoque and normalizar read a
 * built value to choose a column and to shape a feed row's code.
 */
#include "station/BackOffice.h"

#include "data/TravunoData.h"
#include "util/cps.h"

#include <stdexcept>

namespace {

using TipoEstoque = ModuleState::TipoEstoque;

// `coluna` as the statements spell it; the record and the texts name it in capitals. An empty
// stock column takes the count: NULL counts as 0. The product key is bound as text, so
// ZQ's COD_PROD is matched exactly (through its index); the by-barcode updates compare it with
// what `produtoDaBarra` gives.
BackOffice::Estoque estoque(TipoEstoque tipo, const QString& coluna, const QString& tabela,
                            const QString& chave, const QString& descricao, const QString& nome,
                            const QString& nomeAoZerar, const QString& sqlZerar,
                            const QString& produtoDaBarra) {
    // With tabela produto, coluna Est1, chave codigo, sinal "+" and produto ":codigo" this gives
    // "update produto set Est1= (coalesce(Est1,0) + :qtde)  where codigo = :codigo"; the coalesce
    // keeps a NULL stock from making the sum NULL.
    const auto atualizacao = [&](const char* sinal, const QString& produto) {
        return QStringLiteral("update %1 set %2= (coalesce(%2,0) %3 :qtde)  where %4 = %5")
            .arg(tabela, coluna, QLatin1String(sinal), chave, produto);
    };
    // The key parameter takes the key column's name, so DRAV binds :codigo and ZQ :cod_prod.
    const QString parametro = QLatin1Char(':') + chave;
    // The values follow Estoque's field order; all but the first are QString, so reordering either
    // side still compiles and puts statements in the wrong fields.
    return {tipo,
            coluna.toUpper(),
            nome,
            nomeAoZerar,
            sqlZerar,
            atualizacao("+", parametro),
            atualizacao("-", parametro),
            atualizacao("+", produtoDaBarra),
            atualizacao("-", produtoDaBarra),
            QStringLiteral("select %1, %2, %3 from %4 where %1 = :%1")
                .arg(chave, descricao, coluna, tabela)};
}

BackOffice drav() {
    BackOffice b;
    b.nome = QStringLiteral("DRAV");
    b.procura = {QStringLiteral("select codpro from barra where codbarra = :valor "),
                 QStringLiteral("select descricao from produto where codigo = :valor ")};
    b.registro = &data::TravunoData::TBTer_Travuno;
    b.transacaoRegistro = &data::TravunoData::IBTransaction2;
    b.sqlRegistro = data::TravunoData::kRegistrySql;
    b.campoChave = QStringLiteral("NREG");
    b.campoNome = QStringLiteral("CAMPO2");
    b.campoCaminho = QStringLiteral("CAMPO7");
    b.campoTerceiro = QStringLiteral("CAMPO10");
    b.marcaRegistro = {{QStringLiteral("ORIGEM"), QStringLiteral("travuno")}};
    b.exigeNomeECaminho = true;
    b.perguntaRemover = QStringLiteral("Confirma a exclusão do caminho do travuno ?");
    b.avisaTerminalInacessivel = true;
    b.abreRegistroAoVisualizar = false;
    b.mostraTerminalAoAbrir = false;
    // The sum is cast back to what Firebird 2.5 and 3 give (NUMERIC(18,4)): Firebird 4 and 5
    // sum exact numbers into 128 bits, which the Firebird 3 client library cannot read.
    b.sqlLinhasAlimentacao =
        QStringLiteral("select codigobarra,op, cast(sum(qtde) as numeric(18,4)) as vqtde from "
                       "contagem where nreg > :desde and nreg <= :ate group by codigobarra,op");
    // No length keeps a code as it is: every DRAV code goes through ChaveTreze.
    b.codigoMantidoDesde = std::nullopt;
    b.barra = &data::TravunoData::TBBarra;
    b.sqlBarra = QStringLiteral("select codpro,codbarra from barra where codbarra = :codbarra");
    b.parametroBarra = QStringLiteral("codbarra");
    b.campoProdutoBarra = QStringLiteral("CODPRO");
    // CODPRO is a number: nothing to trim, and the product's key is compared as one.
    const QString produtoDaBarra =
        QStringLiteral("(select first 1 codpro from barra where codbarra = :codbarra)");
    b.produto = &data::TravunoData::TBProduto;
    b.chaveProduto = QStringLiteral("codigo");
    b.transacaoAlimentacao = &data::TravunoData::TransProduto;
    b.avisaFalhaDeLinha = false;
    const QString produto = QStringLiteral("produto");
    const QString codigo = QStringLiteral("codigo");
    const QString descricao = QStringLiteral("descricao");
    // The station's texts call EST1 the "Estoque Médio" and ESTMEDIO the "Estoque (Fiscal)".
    b.estoques = {estoque(TipoEstoque::EST1, QStringLiteral("Est1"), produto, codigo, descricao,
                          QStringLiteral("Estoque Médio"), QStringLiteral("Est. Medio"),
                          QStringLiteral("update produto set Est1= 0"), produtoDaBarra),
                  estoque(TipoEstoque::ESTMEDIO, QStringLiteral("Estmedio"), produto, codigo,
                          descricao, QStringLiteral("Estoque (Fiscal)"),
                          QStringLiteral("Estoque (Fiscal)"),
                          QStringLiteral("update produto set Estmedio=0"), produtoDaBarra)};
    b.perguntaEstoque = true;
    return b;
}

BackOffice zq() {
    BackOffice b;
    b.nome = QStringLiteral("ZQ");
    b.procura = {QStringLiteral("select cod_Prod from cod_barra where cod_barra = :valor "),
                 QStringLiteral("select DESCR_PROD from produtos where cod_prod = :valor ")};
    b.registro = &data::TravunoData::TQTerminal;
    b.transacaoRegistro = &data::TravunoData::IBTransaction5;
    b.sqlRegistro = data::TravunoData::kTerminalSql;
    b.campoChave = QStringLiteral("ID");
    b.campoNome = QStringLiteral("NOME_TERMINAL");
    b.campoCaminho = QStringLiteral("CAMINHO");
    b.campoTerceiro = QStringLiteral("OPRADOR");
    b.exigeNomeECaminho = false;
    b.perguntaRemover = QStringLiteral("Confirma a exclusão do caminho do travuno?");
    b.avisaTerminalInacessivel = false;
    b.abreRegistroAoVisualizar = true;
    b.mostraTerminalAoAbrir = true;
    // No grouping: each counted row is fed on its own, and qtde is not cast.
    b.sqlLinhasAlimentacao = QStringLiteral("select codigobarra,op, (qtde) as vqtde from contagem "
                                            "where nreg > :desde and nreg <= :ate");
    // With 13, "7891234567890" (13 characters) and longer codes pass unchanged, while "123" goes
    // through ChaveTreze.
    b.codigoMantidoDesde = 13;
    b.barra = &data::TravunoData::TQBarraZQ;
    b.sqlBarra = QStringLiteral("select * from cod_barra where cod_barra = :cod_barra");
    b.parametroBarra = QStringLiteral("cod_barra");
    b.campoProdutoBarra = QStringLiteral("COD_PROD");
    // A blank cod_prod becomes NULL through nullif, and "where cod_prod = NULL" matches no row, so
    // the update changes nothing instead of reaching blank-keyed products.
    const QString produtoDaBarra =
        QStringLiteral("nullif(trim((select first 1 cod_prod from cod_barra where "
                       "cod_barra = :cod_barra)), '')");
    b.produto = &data::TravunoData::TQProdutoZQ;
    b.chaveProduto = QStringLiteral("cod_prod");
    b.transacaoAlimentacao = &data::TravunoData::IBTransaction7;
    b.avisaFalhaDeLinha = true;
    // One column only, so BackOffice::estoque returns it for any tipo, Nenhum included.
    b.estoques = {estoque(TipoEstoque::Nenhum, QStringLiteral("Est_F"), QStringLiteral("produtos"),
                          QStringLiteral("cod_prod"), QStringLiteral("descr_prod"), QString(),
                          QString(), QString(), produtoDaBarra)};
    b.perguntaEstoque = false;
    return b;
}

} // namespace

// With a single column the tipo is ignored; otherwise the first column of that tipo is returned,
// and on DRAV a tipo other than EST1 or ESTMEDIO, such as Nenhum, throws.
const BackOffice::Estoque& BackOffice::estoque(ModuleState::TipoEstoque tipo) const {
    if (estoques.size() == 1)
        return estoques.front();
    for (const Estoque& e : estoques)
        if (e.tipo == tipo)
            return e;
    throw std::logic_error("stock column not chosen");
}

QString BackOffice::normalizar(const QString& codigo) const {
    // Unset (DRAV), every code is normalized; ZQ keeps codes of 13 or more characters. A
    // ConversionError from ChaveTreze passes to the caller.
    if (codigoMantidoDesde && codigo.size() >= *codigoMantidoDesde)
        return codigo;
    return ChaveTreze(codigo);
}

const BackOffice& BackOffice::Drav() {
    // Built on the first call and kept for the process; C++ runs the initializer once even with
    // concurrent callers, and the returned reference stays valid.
    static const BackOffice b = drav();
    return b;
}

const BackOffice& BackOffice::Zq() {
    static const BackOffice b = zq();
    return b;
}

namespace {

bool contemZq(const QString& caminho) {
    // Only the all-capital and all-small spellings count: a path with "Zq" or "zQ" matches nothing
    // here.
    return caminho.contains(QStringLiteral("ZQ")) || caminho.contains(QStringLiteral("zq"));
}

} // namespace

// ".../DRAV.FDB" runs the set-up; ".../DRAVDB/x.fdb" does not, though ProcuraNaDrav accepts it.
bool PreparaRetaguardaDrav(const QString& caminhoDados) {
    // With the point, as in a database file named DRAV.FDB.
    return caminhoDados.contains(QStringLiteral("DRAV."));
}

const BackOffice& RegistroDoCaminho(const QString& caminhoDados) {
    // A path holding both "ZQ" and "DRAV" gets the ZQ registry here.
    return contemZq(caminhoDados) ? BackOffice::Zq() : BackOffice::Drav();
}

bool ProcuraNaDrav(const QString& caminhoDados) {
    // Case-sensitive: "drav.fdb" does not count.
    return caminhoDados.contains(QStringLiteral("DRAV"));
}

bool ProcuraNaZq(const QString& caminhoDados) {
    return contemZq(caminhoDados);
}
