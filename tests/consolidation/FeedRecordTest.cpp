// Every counted row reaches the stock once: the feed's record beside the stock, the question
// about terminals fed before, the answer of a commit that was lost, and one feed at a time.
#include "ConsolidationFixture.h"

#include "consolidation/ConsolidationOutput.h"
#include "consolidation/RegistroAlimentacao.h"
#include "consolidation/StockFeed.h"
#include "consolidation/StockPreview.h"
#include "ui/processing/ProcessingPage.h"

#include "TcpProxy.h"
#include "support/Controls.h"

#include <QPushButton>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

const QString kPerguntaEstoque =
    QStringLiteral("question: Qual Estoque será alimentado?\rSIM para - Estoque Médio\rNão para - "
                   "Estoque (Fiscal)");
const QString kConfirmaZq = QStringLiteral("question: Confirma atualização do travuno ?");
const QString kBotoes =
    QStringLiteral(" [Alimentar o indicado|Alimentar tudo de novo|Não alimentar]");
const QString kConcluido = QStringLiteral("message: Concluido");

class Record : public Station, public testing::WithParamInterface<data::DatabaseKind> {
protected:
    void SetUp() override {
        Station::SetUp();
        backOffice(GetParam());
        product(1, QStringLiteral("7890000000017"));
        product(2, QStringLiteral("7890000000024"));
    }
    // "Alimentar Estoque" on the page, EST1 on a DRAV back office; the boxes it showed.
    QStringList feed(bool est1 = true) {
        ProcessingPage page(ctx);
        page.TabSheet2Show();
        boxes.shown.clear();
        boxes.answers = {est1};
        control<QPushButton>(page, "Button4")->click();
        return boxes.shown;
    }
    QString first() const { return drav_ ? kPerguntaEstoque : kConfirmaZq; }
    // The question about terminals fed before, with its lines.
    QString choice(const QStringList& lines, const QString& column = QString()) const {
        const QString col = column.isEmpty() ? (drav_ ? "EST1" : "EST_F") : column;
        return "choose: Alguns terminais já foram alimentados em " + col + ":\r" +
               lines.join('\r') +
               "\r\rAlimentar o indicado: os já alimentados e os alterados ficam de fora; dos "
               "que continuaram a contagem, só as linhas novas.\rAlimentar tudo de novo: todas "
               "as linhas de todos os terminais, somadas outra vez.\rNão alimentar: nada é "
               "gravado." +
               kBotoes;
    }
    // When the last feed of `path` was made, as the boxes write it.
    QString fedAt(const QString& path) const {
        const QString iso = testdb::scalar(
            bo, QStringLiteral("select first 1 cast(ALIMENTADO_EM as varchar(30)) from "
                               "TRAVUNO_ALIMENTACAO where TERMINAL_CAMINHO = '%1' order by "
                               "ALIMENTADO_EM desc")
                    .arg(path));
        return QDateTime::fromString(iso.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
            .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    int records() const {
        return testdb::scalar(bo, QStringLiteral("select count(*) from TRAVUNO_ALIMENTACAO"))
            .toInt();
    }
    static void scanMore(const QString& terminal, const QStringList& inserts) {
        QStringList sql;
        for (const QString& r : inserts) {
            const QStringList f = r.split('|');
            sql << QStringLiteral("insert into CONTAGEM (CODIGOBARRA, OP, QTDE) values ('%1', "
                                  "'%2', %3)")
                       .arg(f[0], f[1], f[2]);
        }
        testdb::exec(terminal, sql);
    }
};

// Fed, then fed again: the box names the terminal; its default feeds nothing twice; a terminal
// new to the feed is fed with it.
TEST_P(Record, SecondFeedOfTheSameRowsFeedsNothing) {
    const QString t1 = countDb({"7890000000017|+|5", "7890000000024|-|1"});
    registerTerminal(QStringLiteral("T1"), t1);
    EXPECT_EQ(feed(), QStringList({first(), kConcluido}));
    EXPECT_EQ(records(), 1);
    const QString t2 = countDb({"7890000000024|+|3"});
    registerTerminal(QStringLiteral("T2"), t2);

    const QString line = "T1: já alimentado em " + fedAt(t1) + " (2 linha(s)).";
    EXPECT_EQ(feed(), QStringList({first(), choice({line}),
                                   kConcluido + "\rT1: já alimentado em " + fedAt(t1) +
                                       "; nada alimentado agora."}));
    EXPECT_EQ(stock(1), "105");
    EXPECT_EQ(stock(2), "102");
    EXPECT_EQ(records(), 2);

    // "Não alimentar": nothing at all, not even the file.
    boxes.choices = {2};
    EXPECT_EQ(feed().size(), 2);
    EXPECT_EQ(stock(1), "105");
    EXPECT_EQ(stock(2), "102");
}

// Rows scanned after the feed: only they are fed; the next record covers them too.
TEST_P(Record, RowsCountedAfterTheFeedAreFedAlone) {
    const QString t1 = countDb({"7890000000017|+|5", "7890000000024|+|1"});
    registerTerminal(QStringLiteral("T1"), t1);
    feed();
    const QString when = fedAt(t1);
    scanMore(t1, {"7890000000017|+|2", "7890000000024|-|4", "7890000000017|+|1"});

    EXPECT_EQ(feed(),
              QStringList({first(),
                           choice({"T1: alimentado em " + when +
                                   " com 2 linha(s); 3 linha(s) contadas depois."}),
                           kConcluido + "\rT1: 3 linha(s) novas alimentadas; 2 já alimentadas em " +
                               when + "."}));
    EXPECT_EQ(stock(1), "108");
    EXPECT_EQ(stock(2), "97");
    // and now they are all fed
    const QStringList third = feed();
    ASSERT_EQ(third.size(), 3);
    EXPECT_TRUE(third[1].contains("(5 linha(s))")) << third[1].toStdString();
    EXPECT_EQ(stock(1), "108");
}

// Cleared with "Zerar Travuno" and counted again: a new count, fed whole with no question, and
// the closing box names the earlier feed. A row changed by hand is left out by default, and
// "Alimentar tudo de novo" feeds every row again.
TEST_P(Record, ZeroedCountIsNewAndAChangedOneIsLeftOut) {
    const QString t1 = countDb({"7890000000017|+|5"});
    const QString t2 = countDb({"7890000000024|+|1", "7890000000024|+|2"});
    registerTerminal(QStringLiteral("T1"), t1);
    registerTerminal(QStringLiteral("T2"), t2);
    feed();
    const QString when1 = fedAt(t1);
    const QString when2 = fedAt(t2);
    testdb::exec(t1, QStringLiteral("delete from CONTAGEM"));
    scanMore(t1, {"7890000000017|+|7"});
    testdb::exec(t2, QStringLiteral("update CONTAGEM set QTDE = 9 where QTDE = 2"));

    EXPECT_EQ(feed(), QStringList({first(),
                                   choice({"T2: alterado depois da alimentação de " + when2 +
                                           " (linhas apagadas ou mudadas); não se sabe o que foi "
                                           "alimentado."}),
                                   kConcluido +
                                       "\rT1: contagem nova, alimentada inteira (a alimentação "
                                       "anterior, de " +
                                       when1 +
                                       ", era de outra contagem).\rT2: alterado depois "
                                       "da alimentação de " +
                                       when2 + "; nada alimentado agora."}));
    EXPECT_EQ(stock(1), "112");
    EXPECT_EQ(stock(2), "103");

    boxes.choices = {1};
    const QStringList again = feed();
    EXPECT_TRUE(again.last().contains("T2: alimentado de novo por inteiro"))
        << again.join('\n').toStdString();
    EXPECT_EQ(stock(1), "119");
    EXPECT_EQ(stock(2), "113");
}

INSTANTIATE_TEST_SUITE_P(Kinds, Record,
                         testing::Values(data::DatabaseKind::Drav, data::DatabaseKind::Zq),
                         [](const auto& info) {
                             return info.param == data::DatabaseKind::Drav ? "Drav" : "Zq";
                         });

class DravRecord : public Record {};

// The same count into EST1 and then into ESTMEDIO is two feeds, with no question; after
// "Conferir Estoque" the stock question says which column it used.
TEST_P(DravRecord, EachColumnIsFedOnceAndThePreviewsColumnIsNamed) {
    registerTerminal(QStringLiteral("T1"), countDb({"7890000000017|+|5"}));
    EXPECT_EQ(feed(true), QStringList({kPerguntaEstoque, kConcluido}));
    EXPECT_EQ(feed(false), QStringList({kPerguntaEstoque, kConcluido}));
    EXPECT_EQ(stock(1, "EST1"), "105");
    EXPECT_EQ(stock(1, "ESTMEDIO"), "55");

    ProcessingPage page(ctx);
    page.TabSheet2Show();
    boxes.shown.clear();
    boxes.answers = {true};
    control<QPushButton>(page, "BTConferirEstoque")->click();
    boxes.answers = {true};
    boxes.choices = {2};
    control<QPushButton>(page, "Button4")->click();
    ASSERT_GE(boxes.shown.size(), 2);
    EXPECT_EQ(boxes.shown[1],
              kPerguntaEstoque + "\r\r\"Conferir Estoque\" usou o Estoque Médio (EST1).");
}

INSTANTIATE_TEST_SUITE_P(Kinds, DravRecord, testing::Values(data::DatabaseKind::Drav),
                         [](const auto&) { return "Drav"; });

// "Conferir Estoque" shows the state of each terminal and predicts the rows the feed's default
// would feed: here only those counted after the feed.
TEST_P(Record, PreviewTakesTheFeedsDefault) {
    const QString t1 = countDb({"7890000000017|+|5"});
    const QString t2 = countDb({"7890000000024|+|1"});
    registerTerminal(QStringLiteral("T1"), t1);
    registerTerminal(QStringLiteral("T2"), t2);
    feed();
    scanMore(t1, {"7890000000017|+|2"});
    state.vTipoEstoque = ModuleState::TipoEstoque::EST1;

    const PreviaAlimentacao p =
        PreverAlimentacao(ctx, drav_ ? BackOffice::Drav() : BackOffice::Zq(),
                          ModuleState::TipoEstoque::EST1, [](int, int, int, int) {});
    EXPECT_EQ(p.situacoes,
              QStringList({
                  "T1: alimentado em " + fedAt(t1) + " com 1 linha(s); 1 linha(s) contadas depois.",
                  "T2: já alimentado em " + fedAt(t2) + " (1 linha(s)).",
              }));
    ASSERT_EQ(p.produtos.size(), 1u);
    EXPECT_EQ(p.produtos[0].estoqueApos, 107);
    ASSERT_EQ(p.naoAplicadas.size(), 1u);
    EXPECT_EQ(p.naoAplicadas[0].motivo, LinhaNaoAplicada::Motivo::TerminalJaAlimentado);
    EXPECT_EQ(p.naoAplicadas[0].terminal, "T2");

    feed();
    EXPECT_EQ(stock(1), "107");
    EXPECT_EQ(stock(2), "101");
}

// The list and the progress of a second station, which nobody looks at.
class NoOutput : public ConsolidationOutput {
    void limparLista() override {}
    void adicionarLinha(const QString&) override {}
    void progresso(int, int, int, int) override {}
};

// A second station that starts a feed while one runs is refused at once, naming the one that
// feeds; the stock is fed once. Once the first is done, the second may feed (and finds it fed).
TEST_P(Record, SecondStationIsRefusedWhileOneFeeds) {
    registerTerminal(QStringLiteral("T1"), countDb({"7890000000017|+|5"}));
    registerTerminal(QStringLiteral("T2"), countDb({"7890000000024|+|1"}));

    data::TravunoData db2;
    ModuleState state2;
    state2.vCaminhoDados = bo;
    ScriptedMessageBoxes boxes2;
    station::Station station2{db2, state2, boxes2};
    StationContext ctx2{db2, state2, boxes2, alarm, station2, [] {}};
    station2.ConectarDRAV();
    NoOutput out2;
    const BackOffice& tipo = drav_ ? BackOffice::Drav() : BackOffice::Zq();

    bool tried = false;
    onEvents = [&] {
        if (tried)
            return;
        tried = true;
        AlimentarEstoque(ctx2, out2, tipo);
    };
    feed();
    onEvents = nullptr;
    ASSERT_TRUE(tried);
    ASSERT_EQ(boxes2.shown.size(), 2) << boxes2.shown.join('\n').toStdString();
    EXPECT_TRUE(boxes2.shown[1].startsWith(
        "error: Outra estação está alimentando o estoque desta retaguarda: " +
        NomeDestaEstacao(state) + " (desde "))
        << boxes2.shown[1].toStdString();
    EXPECT_EQ(stock(1), "105");
    EXPECT_EQ(stock(2), "101");

    boxes2.shown.clear();
    AlimentarEstoque(ctx2, out2, tipo);
    ASSERT_EQ(boxes2.shown.size(), 3) << boxes2.shown.join('\n').toStdString();
    EXPECT_TRUE(boxes2.shown[1].startsWith("choose: ")) << boxes2.shown[1].toStdString();
    EXPECT_EQ(stock(1), "105");
    db2.DBTRAVUNO.disconnect();
    db2.DB_DAT.disconnect();
}

// The answer to a terminal's commit is lost on the way back (the back office reached through a
// relay). A trigger raises a flag when the terminal's record is committed and takes its time;
// meanwhile the test either lets the commit end and cuts the relay, ends the attachment on the
// server, or makes the server unreachable.
class LostCommit : public Record {
protected:
    void SetUp() override {
        Record::SetUp();
        testdb::exec(bo, {QStringLiteral("create table SINAL (N integer)"),
                          QStringLiteral("create trigger MARCA_AI for TRAVUNO_ALIMENTACAO after "
                                         "insert as begin rdb$set_context('USER_TRANSACTION', "
                                         "'GRAVOU', '1'); end"),
                          QStringLiteral("create trigger LENTO_COMMIT on transaction commit as "
                                         "declare i integer = 0; begin if (rdb$get_context("
                                         "'USER_TRANSACTION', 'GRAVOU') = '1') then begin in "
                                         "autonomous transaction do insert into SINAL values (1); "
                                         "while (i < 20000000) do i = i + 1; end end")});
        const QString server = testdb::server();
        proxy =
            std::make_unique<netproxy::TcpProxy>(server.left(server.indexOf('/')).toStdString(),
                                                 server.mid(server.indexOf('/') + 1).toUShort());
        state.vCaminhoDados =
            QStringLiteral("127.0.0.1/%1%2").arg(proxy->port()).arg(bo.mid(bo.indexOf(':')));
        ConectarDRAV();
        t1 = countDb({"7890000000017|+|5"});
        registerTerminal(QStringLiteral("T1"), t1);
    }
    // Feeds while `whenFlagged` runs in another thread once the commit is under way.
    QStringList feedWhile(const std::function<void()>& whenFlagged) {
        std::atomic<bool> done{false};
        std::atomic<bool> flagged{false};
        std::thread watcher([&] {
            while (!done) {
                if (testdb::scalar(bo, QStringLiteral("select count(*) from SINAL")) != "0") {
                    whenFlagged();
                    flagged = true;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        const QStringList shown = feed();
        done = true;
        watcher.join();
        EXPECT_TRUE(flagged);
        return shown;
    }
    QString boxText() const { return boxes.shown.isEmpty() ? QString() : boxes.shown.last(); }

    std::unique_ptr<netproxy::TcpProxy> proxy;
    QString t1;
};

TEST_P(LostCommit, ReachedIsNamedFedAndCommitted) {
    feedWhile([&] {
        proxy->setBlackhole(true); // the commit's answer is held back ...
        for (int i = 0; i < 500 && records() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        proxy->cutAll(); // ... and lost once the commit is done
        proxy->setBlackhole(false);
    });
    EXPECT_EQ(records(), 1);
    EXPECT_EQ(stock(1), "105");
    EXPECT_TRUE(boxText().startsWith("error: Alimentação interrompida depois do terminal T1 (" +
                                     t1 +
                                     "): a conexão caiu durante a gravação, mas o registro "
                                     "da alimentação está na retaguarda: este terminal foi "
                                     "alimentado e gravado."))
        << boxText().toStdString();
    EXPECT_TRUE(boxText().contains("gravados (alimentar de novo somaria estes outra vez):\rT1 ("));
    EXPECT_FALSE(boxText().contains("desfeitas"));
}

TEST_P(LostCommit, NotReachedIsNamedUndone) {
    feedWhile([&] { loseBackOffice(); });
    EXPECT_EQ(records(), 0);
    EXPECT_EQ(stock(1), "100");
    EXPECT_TRUE(boxText().startsWith("error: Alimentação interrompida no terminal T1 (" + t1 +
                                     "); as atualizações deste terminal foram desfeitas.\r\r"
                                     "Nenhum terminal foi gravado."))
        << boxText().toStdString();
}

TEST_P(LostCommit, ServerDownIsNamedUnconfirmed) {
    feedWhile([&] { proxy.reset(); }); // nothing listens any more
    EXPECT_TRUE(boxText().contains("Alimentação interrompida no terminal T1 (" + t1 +
                                   "): a conexão caiu durante a gravação e a retaguarda não "
                                   "responde; não se sabe se este terminal foi gravado.\r"
                                   "Quando o servidor responder, \"Conferir Estoque\" mostra"))
        << boxText().toStdString();
    EXPECT_FALSE(boxText().contains("desfeitas"));
    // whichever way it went, the record and the stock went together
    EXPECT_EQ(records() == 1, stock(1) == "105");
}

INSTANTIATE_TEST_SUITE_P(Kinds, LostCommit,
                         testing::Values(data::DatabaseKind::Drav, data::DatabaseKind::Zq),
                         [](const auto& info) {
                             return info.param == data::DatabaseKind::Drav ? "Drav" : "Zq";
                         });

} // namespace
