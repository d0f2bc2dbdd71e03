/*
 * Records each stock feed per terminal in the back office and uses those records to tell, before a
 * new feed, which of a terminal's count rows were already fed. LerSituacoes attaches each
 * registered terminal in turn. For each one it reads the database's creation stamp and a
 * fingerprint of its rows (LerImpressao), and weighs them against the newest record row for the
 * same column (ultimoRegistro, comparar). FaixaDe and the text helpers turn that situation and the
 * supervisor's choice into a row range and messages. GravarRegistro writes a record row inside the
 * caller's transaction, and RegistroExiste checks for it later. TravaAlimentacao holds a row lock
 * so that only one station feeds a back office at a time.
 */
#include "consolidation/RegistroAlimentacao.h"

#include "data/DataSet.h"
#include "data/DatabaseCreator.h"
#include "data/SchemaSql.h"
#include "data/Transaction.h"
#include "data/TravunoData.h"
#include "data/fb/FbError.h"
#include "station/StationContext.h"
#include "util/Conversao.h"

#include <QLocale>
#include <QSysInfo>
#include <QUuid>
#include <ibase.h>

namespace {

// One round trip per terminal and mark; the sum of the row hashes stands for the rows in NREG
// order, since each hash takes in the row's number. Each hash is cut down to below 2^30 so that
// the sum of any count the table can hold stays within 64 bits. The sums are cast back to the
// types Firebird 2.5 and 3 give them: 4 and 5 sum into 128 bits, which the Firebird 3 client
// library cannot read, and a record written by either must compare equal.
const QString kImpressao = QStringLiteral(
    "select count(*) as linhas, coalesce(max(nreg), 0) as nreg_maximo, "
    "cast(coalesce(sum(iif(op = '+', qtde, 0)), 0) as numeric(18,4)) as soma_mais, "
    "cast(coalesce(sum(iif(op = '-', qtde, 0)), 0) as numeric(18,4)) as soma_menos, "
    "cast(coalesce(sum(mod(hash(nreg || '|' || coalesce(codigobarra, '') || '|' || "
    "coalesce(op, '') || '|' || coalesce(qtde, 0)), 1000000007)), 0) as bigint) as resumo "
    "from contagem where nreg <= :ate");
// As the server writes it, in full: compared as text with the one the record keeps.
const QString kCriacao =
    QStringLiteral("select cast(mon$creation_date as varchar(40)) as criado from mon$database");

// Matches on the terminal's path, not its key, and keeps only the newest record for that path and
// column, so older feeds never take part in the comparison.
const QString kUltimo = QStringLiteral(
    "select first 1 id, terminal_chave, terminal_nome, terminal_caminho, banco_criado, "
    "alimentado_em, estacao, coluna, nreg_maximo, linhas, soma_mais, soma_menos, resumo "
    "from travuno_alimentacao where terminal_caminho = :caminho and coluna = :coluna "
    "order by alimentado_em desc");
// Times reach this insert as text in kFormatoEnvio; the sums and the hash reach it as the text the
// fingerprint query returned.
const QString kGravar = QStringLiteral(
    "insert into travuno_alimentacao (id, terminal_chave, terminal_nome, terminal_caminho, "
    "banco_criado, alimentado_em, estacao, tipo, coluna, nreg_maximo, linhas, soma_mais, "
    "soma_menos, resumo) values (:id, :chave, :nome, :caminho, :criado, :em, :estacao, :tipo, "
    ":coluna, :nreg, :linhas, :mais, :menos, :resumo)");
const QString kExiste =
    QStringLiteral("select count(*) as n from travuno_alimentacao where id = :id");
const QString kTabela = QStringLiteral("select count(*) as n from rdb$relations where "
                                       "rdb$relation_name = 'TRAVUNO_ALIMENTACAO'");
// Row 1 stays locked for as long as the transaction that updated it is open. A second station's
// update of the same row fails with a conflict, which obter turns into a refusal.
const QString kTravar =
    QStringLiteral("update travuno_alimentacao_trava set inicio = current_timestamp where id = 1");
const QString kNomear = QStringLiteral("update travuno_alimentacao_trava set estacao = :estacao, "
                                       "inicio = current_timestamp where id = 2");
const QString kQuemTrava =
    QStringLiteral("select estacao, inicio from travuno_alimentacao_trava where id = 2");

// Times travel as ISO text, which every server version reads back.
const QString kFormatoEnvio = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
// Only used in the texts shown to the supervisor, never sent to the server.
const QString kFormatoTexto = QStringLiteral("dd/MM/yyyy HH:mm:ss");

// A name that is empty or only spaces falls back to the terminal's path.
QString nomeDe(const Terminal& t) {
    return t.nome.trimmed().isEmpty() ? t.caminho : t.nome.trimmed();
}

QString quando(const RegistroAlimentacao& r) {
    return r.alimentadoEm.toString(kFormatoTexto);
}

QString texto(const data::DataSet& ds, const char* campo) {
    return ds.fieldByName(QString::fromLatin1(campo)).asString();
}

// Serves both the fingerprint query and the record query, since they name these columns alike. The
// sums and the hash stay as server text, so Impressao's == compares them exactly and never as
// rounded numbers.
Impressao impressaoDe(const data::DataSet& ds) {
    return {ds.fieldByName(QStringLiteral("LINHAS")).asInteger(),
            ds.fieldByName(QStringLiteral("NREG_MAXIMO")).asInteger(), texto(ds, "SOMA_MAIS"),
            texto(ds, "SOMA_MENOS"), texto(ds, "RESUMO")};
}

// Leaves ds closed, so the caller can set other SQL on the same dataset right after.
bool tabelaExiste(data::DataSet& ds) {
    ds.close();
    ds.setSql(kTabela);
    ds.open();
    const bool existe = ds.fieldByName(QStringLiteral("N")).asInteger() > 0;
    ds.close();
    return existe;
}

// Returns nullopt when the terminal has never been fed into this column. Any record it returns
// carries the fingerprint of the rows up to its own mark.
std::optional<RegistroAlimentacao> ultimoRegistro(data::DataSet& ds, const QString& caminho,
                                                  const QString& coluna) {
    ds.close();
    ds.setSql(kUltimo);
    ds.setParam(QStringLiteral("caminho"), caminho);
    ds.setParam(QStringLiteral("coluna"), coluna);
    ds.open();
    if (ds.isEmpty()) {
        ds.close();
        return std::nullopt;
    }
    RegistroAlimentacao r;
    // The id is trimmed of surrounding spaces before use.
    r.id = texto(ds, "ID").trimmed();
    r.chave = texto(ds, "TERMINAL_CHAVE");
    r.nome = texto(ds, "TERMINAL_NOME");
    r.caminho = texto(ds, "TERMINAL_CAMINHO");
    r.bancoCriado = texto(ds, "BANCO_CRIADO");
    // Read from the cell's native value, so the time arrives as a date-time rather than going
    // through text.
    r.alimentadoEm = ds.cell(ds.currentRow(), ds.fieldIndex(QStringLiteral("ALIMENTADO_EM")))
                         .native.toDateTime();
    r.estacao = texto(ds, "ESTACAO");
    r.coluna = texto(ds, "COLUNA");
    r.impressao = impressaoDe(ds);
    ds.close();
    return r;
}

// Checks run in this order. It is Nova when there is no record, when the creation stamp differs
// (another database), or when no row up to the mark is left (zeroed). It is Alterada when rows up
// to the mark differ from the record. Otherwise newer rows decide. Example: record mark 120; rows
// up to 120 unchanged; current NREG max 150 gives Continuacao, and 120 gives JaAlimentado.
SituacaoTerminal::Tipo comparar(const SituacaoTerminal& s, const Impressao& ateMarca) {
    using Tipo = SituacaoTerminal::Tipo;
    if (!s.anterior || s.anterior->bancoCriado != s.bancoCriado || ateMarca.linhas == 0)
        return Tipo::Nova;
    if (!(ateMarca == s.anterior->impressao))
        return Tipo::Alterada;
    return s.atual.nregMaximo > s.anterior->impressao.nregMaximo ? Tipo::Continuacao
                                                                 : Tipo::JaAlimentado;
}

} // namespace

QString ColunaDoEstoque(const BackOffice& tipo, ModuleState::TipoEstoque estoque) {
    return tipo.estoque(estoque).coluna;
}

// Runs on the shared TQProcessar of whichever terminal is attached, so that dataset must not be
// open for other work. The default limit reaches every row.
Impressao LerImpressao(data::TravunoData& db, qint64 ate) {
    data::DataSet& ds = db.TQProcessar;
    ds.close();
    ds.setSql(kImpressao);
    ds.setParam(QStringLiteral("ate"), ate);
    ds.open();
    Impressao i = impressaoDe(ds);
    ds.close();
    return i;
}

// Nada and the types with nothing to feed give an empty Faixa, whose alimentar is false. With
// Indicado, a Continuacao whose record mark is 120 and whose current maximum is 150 gives rows
// with NREG 121 to 150.
SituacaoTerminal::Faixa FaixaDe(const SituacaoTerminal& s, EscolhaAlimentacao e) {
    using Tipo = SituacaoTerminal::Tipo;
    const qint64 ate = s.atual.nregMaximo;
    switch (e) {
    case EscolhaAlimentacao::Nada:
        return {};
    case EscolhaAlimentacao::Tudo:
        return {0, ate, true};
    case EscolhaAlimentacao::Indicado:
        break;
    }
    switch (s.tipo) {
    case Tipo::Nova:
        return {0, ate, true};
    case Tipo::Continuacao:
        return {s.anterior->impressao.nregMaximo, ate, true};
    case Tipo::JaAlimentado:
    case Tipo::Alterada:
    case Tipo::Inacessivel:
        break;
    }
    return {};
}

// Records are read in a transaction of its own on DB_DAT, while the count queries run on the
// terminal each loop attaches. That is why DBTRAVUNO stays on the last terminal.
std::vector<SituacaoTerminal> LerSituacoes(StationContext& ctx, const BackOffice& tipo,
                                           const QString& coluna) {
    data::Transaction leitura(QStringLiteral("TransSituacao"), ctx.db.DB_DAT);
    data::DataSet registros(QStringLiteral("TQSituacao"), ctx.db.DB_DAT, leitura);
    const bool comTabela = tabelaExiste(registros);
    std::vector<SituacaoTerminal> out;
    for (const Terminal& t : ListarTerminais(ctx.db, tipo)) {
        // Lets the interface handle events between terminals, since each one costs several round
        // trips.
        ctx.processEvents();
        SituacaoTerminal s;
        s.terminal = t;
        if (!AnexarTerminal(ctx.db, nullptr, t.caminho)) {
            s.tipo = SituacaoTerminal::Tipo::Inacessivel;
            out.push_back(std::move(s));
            // The unreachable terminal is pushed as the last element, so callers find where the
            // walk stopped.
            break;
        }
        ctx.db.TQProcessar.close();
        ctx.db.TQProcessar.setSql(kCriacao);
        ctx.db.TQProcessar.open();
        s.bancoCriado = ctx.db.TQProcessar.fieldByName(QStringLiteral("CRIADO")).asString();
        ctx.db.TQProcessar.close();
        // Fingerprint of every row, whose NREG maximum becomes the new record's mark.
        s.atual = LerImpressao(ctx.db);
        if (comTabela)
            s.anterior = ultimoRegistro(registros, t.caminho, coluna);
        // Fingerprint of only the rows the last record covered. With no record it is an empty
        // Impressao, whose linhas of 0 also makes comparar choose Nova.
        const Impressao ateMarca =
            s.anterior ? LerImpressao(ctx.db, s.anterior->impressao.nregMaximo) : Impressao{};
        s.jaAlimentadas = ateMarca.linhas;
        s.tipo = comparar(s, ateMarca);
        out.push_back(std::move(s));
    }
    leitura.deactivate();
    return out;
}

// Nova and Inacessivel add no line, so an empty result means the supervisor need not be asked. The
// other types always have a record, because comparar returns Nova whenever there is none.
QStringList DescreverSituacoes(const std::vector<SituacaoTerminal>& situacoes) {
    using Tipo = SituacaoTerminal::Tipo;
    QStringList out;
    for (const SituacaoTerminal& s : situacoes) {
        const QString nome = nomeDe(s.terminal);
        switch (s.tipo) {
        case Tipo::JaAlimentado:
            out << QStringLiteral("%1: já alimentado em %2 (%3 linha(s)).")
                       .arg(nome, quando(*s.anterior))
                       .arg(s.anterior->impressao.linhas);
            break;
        case Tipo::Continuacao:
            // The later count is the total minus the rows up to the mark, e.g. 150 now and 100 fed
            // gives 50.
            out << QStringLiteral("%1: alimentado em %2 com %3 linha(s); %4 linha(s) contadas "
                                  "depois.")
                       .arg(nome, quando(*s.anterior))
                       .arg(s.jaAlimentadas)
                       .arg(s.atual.linhas - s.jaAlimentadas);
            break;
        case Tipo::Alterada:
            out << QStringLiteral("%1: alterado depois da alimentação de %2 (linhas apagadas ou "
                                  "mudadas); não se sabe o que foi alimentado.")
                       .arg(nome, quando(*s.anterior));
            break;
        case Tipo::Nova:
        case Tipo::Inacessivel:
            break;
        }
    }
    return out;
}

// Lines are joined with '\r', as every message text here uses for line breaks.
QString PerguntaSituacoes(const QStringList& linhas, const QString& coluna) {
    return QStringLiteral("Alguns terminais já foram alimentados em %1:\r").arg(coluna) +
           linhas.join(QLatin1Char('\r')) +
           QStringLiteral("\r\rAlimentar o indicado: os já alimentados e os alterados ficam "
                          "de fora; dos que continuaram a contagem, só as linhas novas.\rAlimentar "
                          "tudo de novo: todas as linhas de todos os terminais, somadas outra vez."
                          "\rNão alimentar: nada é gravado.");
}

// Order matters: preparar maps the index 0 to Indicado and 1 to Tudo, and any other answer stops
// the feed.
QStringList BotoesSituacoes() {
    return {QStringLiteral("Alimentar o indicado"), QStringLiteral("Alimentar tudo de novo"),
            QStringLiteral("Não alimentar")};
}

// With no record, or for an unreachable terminal, there is nothing to say. Nova with a record
// means the counted database changed since that feed. A choice of Tudo outranks the type-specific
// texts that follow.
QString ResultadoSituacao(const SituacaoTerminal& s, EscolhaAlimentacao e) {
    using Tipo = SituacaoTerminal::Tipo;
    if (!s.anterior || s.tipo == Tipo::Inacessivel)
        return QString();
    const QString nome = nomeDe(s.terminal);
    if (s.tipo == Tipo::Nova)
        return QStringLiteral("%1: contagem nova, alimentada inteira (a alimentação anterior, de "
                              "%2, era de outra contagem).")
            .arg(nome, quando(*s.anterior));
    if (e == EscolhaAlimentacao::Tudo)
        return QStringLiteral("%1: alimentado de novo por inteiro (já alimentado em %2).")
            .arg(nome, quando(*s.anterior));
    switch (s.tipo) {
    case Tipo::JaAlimentado:
        return QStringLiteral("%1: já alimentado em %2; nada alimentado agora.")
            .arg(nome, quando(*s.anterior));
    case Tipo::Continuacao:
        return QStringLiteral("%1: %2 linha(s) novas alimentadas; %3 já alimentadas em %4.")
            .arg(nome)
            .arg(s.atual.linhas - s.jaAlimentadas)
            .arg(s.jaAlimentadas)
            .arg(quando(*s.anterior));
    case Tipo::Alterada:
        return QStringLiteral("%1: alterado depois da alimentação de %2; nada alimentado agora.")
            .arg(nome, quando(*s.anterior));
    case Tipo::Nova:
    case Tipo::Inacessivel:
        break;
    }
    return QString();
}

// The check runs in a short read transaction, ended before the script runs so it holds nothing on
// the tables being created.
void GarantirTabelasAlimentacao(data::TravunoData& db) {
    data::Transaction leitura(QStringLiteral("TransTabela"), db.DB_DAT);
    data::DataSet ds(QStringLiteral("TQTabela"), db.DB_DAT, leitura);
    const bool existe = tabelaExiste(ds);
    leitura.deactivate();
    if (existe)
        return;
    try {
        // each statement commits before the next one uses what it made
        data::runIsqlScript(db.DB_DAT.attachment(), QString::fromUtf8(SchemaSql("alimentacao")));
    } catch (const fb::FbError& e) {
        // another station may have made it meanwhile
        data::Transaction de_novo(QStringLiteral("TransTabela"), db.DB_DAT);
        data::DataSet ds2(QStringLiteral("TQTabela"), db.DB_DAT, de_novo);
        // Rethrows the script's own error when the table still is not there, so a real failure is
        // not hidden.
        if (!tabelaExiste(ds2))
            throw;
        de_novo.deactivate();
    }
}

// A fresh UUID identifies the row, which lets the caller ask RegistroExiste afterwards whether an
// uncertain commit reached the server.
QString GravarRegistro(data::DataSet& ds, const BackOffice& tipo, const QString& coluna,
                       const SituacaoTerminal& s, const QString& estacao) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ds.close();
    ds.setSql(kGravar);
    ds.setParam(QStringLiteral("id"), id);
    // Key, name and station are cut to 20, 100 and 100 characters before the insert.
    ds.setParam(QStringLiteral("chave"), s.terminal.chave.left(20));
    ds.setParam(QStringLiteral("nome"), s.terminal.nome.left(100));
    ds.setParam(QStringLiteral("caminho"), s.terminal.caminho);
    // An empty creation stamp is written as null.
    ds.setParam(QStringLiteral("criado"),
                s.bancoCriado.isEmpty() ? std::nullopt : std::optional<QString>(s.bancoCriado));
    // Local time of this station, as ISO text.
    ds.setParam(QStringLiteral("em"), QDateTime::currentDateTime().toString(kFormatoEnvio));
    ds.setParam(QStringLiteral("estacao"), estacao.left(100));
    ds.setParam(QStringLiteral("tipo"), tipo.nome);
    ds.setParam(QStringLiteral("coluna"), coluna);
    ds.setParam(QStringLiteral("nreg"), s.atual.nregMaximo);
    ds.setParam(QStringLiteral("linhas"), s.atual.linhas);
    // The sums were read in the locale every connection of the station shows rows in.
    const QLocale& locale = ds.database().locale();
    ds.setParam(QStringLiteral("mais"), ParaQuantidade(s.atual.somaMais, locale));
    ds.setParam(QStringLiteral("menos"), ParaQuantidade(s.atual.somaMenos, locale));
    ds.setParam(QStringLiteral("resumo"), s.atual.resumo);
    // Only executes; committing, together with the terminal's stock updates, is left to the owner
    // of ds's transaction.
    ds.execSQL();
    return id;
}

// Reads in a transaction of its own, apart from the feed's, whose commit is the one in doubt.
bool RegistroExiste(data::TravunoData& db, const QString& id) {
    data::Transaction leitura(QStringLiteral("TransConfirmacao"), db.DB_DAT);
    data::DataSet ds(QStringLiteral("TQConfirmacao"), db.DB_DAT, leitura);
    ds.setSql(kExiste);
    ds.setParam(QStringLiteral("id"), id);
    ds.open();
    const bool existe = ds.fieldByName(QStringLiteral("N")).asInteger() > 0;
    ds.close();
    leitura.deactivate();
    return existe;
}

// Host name alone, or for example "HOST (path)" when a count path is set.
QString NomeDestaEstacao(const ModuleState& state) {
    const QString maquina = QSysInfo::machineHostName();
    return state.vCaminhoContagem.isEmpty()
               ? maquina
               : QStringLiteral("%1 (%2)").arg(maquina, state.vCaminhoContagem);
}

TravaAlimentacao::TravaAlimentacao(data::TravunoData& db) : db_(db) {}

// Ending transacao_ releases row 1 and so the lock. Errors are swallowed because a destructor must
// not throw.
TravaAlimentacao::~TravaAlimentacao() {
    if (transacao_)
        try {
            transacao_->deactivate();
        } catch (...) {
            // the connection is gone, and the lock with it
        }
}

// A fresh transaction holds the lock from here until the object is destroyed.
std::optional<QString> TravaAlimentacao::obter(const QString& estacao) {
    transacao_ = std::make_unique<data::Transaction>(QStringLiteral("TransTrava"), db_.DB_DAT);
    data::DataSet trava(QStringLiteral("TQTrava"), db_.DB_DAT, *transacao_);
    try {
        trava.setSql(kTravar);
        trava.execSQL();
    } catch (const data::ConnectionLost&) {
        throw;
    } catch (const fb::FbError& e) {
        // Only conflict and deadlock codes mean another station holds the row; any other error
        // propagates.
        if (!e.hasCode(isc_lock_conflict) && !e.hasCode(isc_update_conflict) &&
            !e.hasCode(isc_deadlock))
            throw;
        // Ended at once so the refused station keeps no transaction open while it reads who holds
        // the lock.
        transacao_->deactivate();
        data::Transaction leitura(QStringLiteral("TransTrava"), db_.DB_DAT);
        data::DataSet quem(QStringLiteral("TQTrava"), db_.DB_DAT, leitura);
        quem.setSql(kQuemTrava);
        quem.open();
        const QString nome = texto(quem, "ESTACAO");
        const QString inicio = texto(quem, "INICIO");
        quem.close();
        leitura.deactivate();
        return QStringLiteral("Outra estação está alimentando o estoque desta retaguarda: %1 "
                              "(desde %2).\rAguarde ela terminar e tente de novo; nada foi "
                              "alimentado.")
            .arg(nome, inicio);
    }
    // the holder's name, committed, for the station that is refused meanwhile
    data::Transaction nomear(QStringLiteral("TransTravaNome"), db_.DB_DAT);
    data::DataSet ds(QStringLiteral("TQTravaNome"), db_.DB_DAT, nomear);
    // Row 2 is separate from row 1, so naming the holder and committing it leaves row 1 still
    // locked by transacao_.
    ds.setSql(kNomear);
    ds.setParam(QStringLiteral("estacao"), estacao.left(100));
    ds.execSQL();
    nomear.commit();
    // nullopt means the lock is held by this station.
    return std::nullopt;
}
