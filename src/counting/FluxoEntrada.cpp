#include "counting/FluxoEntrada.h"

#include "counting/CalculoDV.h"
#include "counting/Contagem.h"
#include "counting/ContagemSemRetaguarda.h"
#include "counting/Entrada.h"
#include "counting/Produto.h"
#include "data/ConnectionLost.h"
#include "data/TravunoData.h"
#include "platform/Settings.h"
#include "station/BackOffice.h"
#include "station/SemConexao.h"
#include "station/Station.h"
#include "station/StationContext.h"
#include "util/Conversao.h"
#include "util/cps.h"

#include <QLocale>
#include <QStringList>
#include <exception>

namespace {

const QString kErrado = QStringLiteral("Código de Barra errado, verifique!");
const QString kInvalido = QStringLiteral("Código de Barra inválido, verifique!");
const QString kTenteDeNovo =
    QStringLiteral("A leitura não foi gravada: tecle Enter para tentar de novo.");
const QString kSemRetaguarda = QStringLiteral("Sem conexão com a retaguarda.");
const QString kNomeSemRetaguarda =
    QStringLiteral("A pesquisa por nome precisa da retaguarda, que está sem conexão.");
const QString kNaoConfirmada = QStringLiteral(
    "Não foi possível confirmar a última leitura: a conexão com o banco de contagem caiu "
    "durante a gravação.\rConfira na lista se ela foi gravada antes de ler o código de novo.");
const QString kListaNaoLida =
    QStringLiteral("A leitura foi gravada, mas a lista não pôde ser lida de novo.");

using Tipo = ResultadoEntrada::Tipo;

void Rejeitar(ResultadoEntrada& r, const QString& mensagem) {
    r.tipo = Tipo::Rejeitada;
    r.mensagem = mensagem;
}

// The end of every entry whose row may be stored: the list read afresh, whatever closed it
// meanwhile. Nothing here may send the entry round again, so a connection lost now only leaves
// the list empty until the next entry reads it. Once the row is stored any other failure is only
// told (returned), never raised: the entry is over, and a second Enter would store the row twice.
// When the insert was refused nothing is stored, so the failure ends the entry as any error does
// and the field keeps the code for another try.
QString RelerLista(StationContext& ctx, bool gravada = true) {
    QString falha;
    try {
        if (!ctx.db.DBTRAVUNO.connected())
            ctx.db.DBTRAVUNO.connect();
        ctx.db.TQPesq.close();
        ctx.db.TQPesq.open();
    } catch (const data::ConnectionLost&) {
        // still unreachable
    } catch (const std::exception& e) {
        if (!gravada)
            throw;
        falha = kListaNaoLida + QStringLiteral("\r\r") + QString::fromUtf8(e.what());
    }
    ctx.db.TQBusca.close();
    return falha;
}

// An empty field or a name search: true when the entry is one of those, and so is over.
bool EntradaSemCodigo(StationContext& ctx, ResultadoEntrada& r, bool comRetaguarda) {
    switch (ClassificarEntrada(r.texto)) {
    case TipoEntrada::Vazia:
        r.tipo = Tipo::Vazia;
        return true;
    case TipoEntrada::Nome:
        r.tipo = Tipo::Nome;
        if (!comRetaguarda) {
            r.semRetaguarda = true;
            r.mensagem = kNomeSemRetaguarda;
            return true;
        }
        r.produto = BuscaProduto(ctx, r.texto, &r.grade).texto;
        return true;
    case TipoEntrada::Codigo:
        break;
    }
    return false;
}

// A code the barcode table does not vouch for must carry the check digit its kind demands;
// false when it is refused. `nota` follows the refusal.
bool CodigoVerificado(ResultadoEntrada& r, const QString& codigo, const QString& nota) {
    switch (VerificacaoExigida(codigo)) {
    case Verificacao::Errado:
        Rejeitar(r, kErrado + nota);
        r.op = QString();
        r.qtde = QString();
        return false;
    case Verificacao::Digito:
        r.digito = QString();
        try {
            r.digito = DigitoVerificador(codigo);
        } catch (const ConversionError&) {
            Rejeitar(r, kInvalido + nota);
            return false;
        }
        if (codigo.right(1) != r.digito->trimmed()) {
            Rejeitar(r, kErrado + nota);
            return false;
        }
        break;
    case Verificacao::Nenhuma:
        break;
    }
    return true;
}

// The product looked up (with the back office), then the row stored and the list read afresh.
void GravarEntrada(StationContext& ctx, ResultadoEntrada& r, const QString& codigo,
                   const EntradaLida& lida, bool comRetaguarda) {
    ProdutoAchado achado;
    if (comRetaguarda)
        achado = BuscaProduto(ctx, codigo);
    r.produto = achado.texto;
    r.gravacao = true;
    try {
        if (comRetaguarda)
            GravarContagem(ctx.db, codigo, *r.op, lida.quantidade, achado.descricao.trimmed());
        else
            GravarSemDescricao(ctx.db, codigo, *r.op, lida.quantidade);
    } catch (const data::ConnectionLost&) {
        throw; // connected again and run once more, or told as unconfirmed
    } catch (...) {
        r.gravada = false;
    }
    r.tipo = Tipo::Registrada;
    r.mensagem = RelerLista(ctx, r.gravada);
}

// One run of the entry, with or without asking the back office; a lost connection leaves it as
// data::ConnectionLost.
void Entrada(StationContext& ctx, ResultadoEntrada& r, bool comRetaguarda) {
    if (EntradaSemCodigo(ctx, r, comRetaguarda))
        return;

    // Set before the scan: the sign shows even when the quantity turns out to be no number.
    r.op = SinalDaEntrada(r.texto);
    const EntradaLida lida = VarrerEntrada(r.texto, ctx.db.locale());
    r.qtde = TextoQuantidade(lida.quantidade, ctx.db.locale());
    const QString codigo = NormalizarCodigo(lida.codigo);
    const QString chave = ChaveTreze(codigo);
    r.semRetaguarda = !comRetaguarda;

    if (!comRetaguarda || !BarraContem(ctx.db, chave)) {
        // Without the barcode table, a code it might have held is refused with the reason.
        const QString nota = comRetaguarda ? QString() : QLatin1Char('\n') + kSemRetaguarda;
        if (!CodigoVerificado(r, codigo, nota))
            return;
    }
    GravarEntrada(ctx, r, codigo, lida, comRetaguarda);
}

// The row may be stored or not: it must not be inserted again. The list is read afresh so that
// the operator can check it.
void NaoConfirmada(StationContext& ctx, ResultadoEntrada& r, const data::ConnectionLost& e) {
    const QString lista = RelerLista(ctx);
    r.tipo = Tipo::NaoConfirmada;
    r.mensagem = kNaoConfirmada + QStringLiteral("\r\r") + e.message();
    if (!lista.isEmpty())
        r.mensagem += QStringLiteral("\r\r") + lista;
}

void SemConexao(ResultadoEntrada& r, const data::ConnectionLost& e) {
    // Nothing was stored, also when the insert was under way: no product line, no row counted.
    r.gravacao = false;
    r.tipo = Tipo::SemConexao;
    r.mensagem = TextoSemConexao(e, kTenteDeNovo);
}

// The second chances of one entry after a lost connection (ProcessarEntrada says which).
class Reconexao {
public:
    explicit Reconexao(StationContext& ctx)
        : ctx_(ctx), semElaPode_(OfflineCounting()),
          comRetaguarda_(!(semElaPode_ && ctx.station.semRetaguarda())) {}

    bool comRetaguarda() const { return comRetaguarda_; }

    // True when the entry runs again; otherwise `r` tells that nothing was stored.
    bool repetir(ResultadoEntrada& r, const data::ConnectionLost& e) {
        if (reconectados_.contains(e.objectName()) || e.timedOut())
            return seguirSem(r, e);
        reconectados_ << e.objectName();
        data::Database& banco =
            e.objectName() == ctx_.db.DB_DAT.objectName() ? ctx_.db.DB_DAT : ctx_.db.DBTRAVUNO;
        try {
            banco.connect();
        } catch (const data::ConnectionLost& f) {
            return seguirSem(r, f);
        }
        return true;
    }

private:
    bool seguirSem(ResultadoEntrada& r, const data::ConnectionLost& e) {
        if (!semElaPode_ || e.objectName() != ctx_.db.DB_DAT.objectName()) {
            SemConexao(r, e);
            return false;
        }
        ctx_.station.setSemRetaguarda(true);
        comRetaguarda_ = false;
        return true;
    }

    StationContext& ctx_;
    const bool semElaPode_;
    bool comRetaguarda_;
    QStringList reconectados_;
};

} // namespace

ProdutoAchado BuscaProduto(StationContext& ctx, const QString& vcodigobarra, bool* grade) {
    // Counting without the back office leaves telling it to the entry.
    ctx.station.ConectarDRAV(OfflineCounting() ? station::Station::Falha::Excecao
                                               : station::Station::Falha::Caixa);
    if (ProcuraNaDrav(ctx.state.vCaminhoDados) &&
        ClassificarEntrada(vcodigobarra) != TipoEntrada::Codigo) {
        if (grade)
            *grade = true; // shown even when the search fails: empty then
        PesquisarPorNome(ctx.db, vcodigobarra);
        ctx.db.TQPesq.open();
        return {};
    }
    return ProcurarPorCodigo(ctx.db, ctx.state.vCaminhoDados, vcodigobarra);
}

// A server restart or a killed connection must not stop the counting: each database is
// connected again at most once per entry; a second loss, or a server that did not answer in
// time, means it cannot be reached now. Nothing of the entry is stored before its last
// back-office call, so an entry that loses the back office can run again without it.
ResultadoEntrada ProcessarEntrada(StationContext& ctx, const QString& textoDoCampo) {
    data::CallLimit limite(ctx.db.DB_DAT, BackOfficeCallLimitMs());
    Reconexao reconexao(ctx);
    for (;;) {
        ResultadoEntrada r;
        r.texto = textoDoCampo.trimmed();
        try {
            Entrada(ctx, r, reconexao.comRetaguarda());
            return r;
        } catch (const GravacaoNaoConfirmada& e) {
            NaoConfirmada(ctx, r, e);
            return r;
        } catch (const data::ConnectionLost& e) {
            if (!reconexao.repetir(r, e))
                return r;
        } catch (const std::exception& e) {
            r.tipo = Tipo::Erro;
            r.mensagem = QString::fromUtf8(e.what());
            return r;
        } catch (...) {
            r.tipo = Tipo::Erro;
            r.mensagem = QStringLiteral("Erro desconhecido");
            return r;
        }
    }
}
