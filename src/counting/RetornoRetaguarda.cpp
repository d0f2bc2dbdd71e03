#include "counting/RetornoRetaguarda.h"

#include "counting/ContagemSemRetaguarda.h"
#include "data/TravunoData.h"
#include "platform/Settings.h"

namespace {

// The count database is this machine's own, or a terminal's on the shop's network.
constexpr int kLimiteContagemMs = 10000;

} // namespace

RetornoRetaguarda::RetornoRetaguarda(std::chrono::milliseconds intervalo, QObject* parent)
    : QObject(parent), intervalo_(intervalo) {
    thread_ = std::thread([this] { rodar(); });
}

RetornoRetaguarda::~RetornoRetaguarda() {
    {
        std::lock_guard lock(mutex_);
        parar_ = true;
    }
    acordar_.notify_one();
    thread_.join();
}

void RetornoRetaguarda::solicitar(const Alvo& alvo) {
    {
        std::lock_guard lock(mutex_);
        pedido_ = alvo;
    }
    acordar_.notify_one();
}

void RetornoRetaguarda::rodar() {
    std::unique_lock lock(mutex_);
    auto proxima = std::chrono::steady_clock::now() + intervalo_;
    for (;;) {
        acordar_.wait(lock, [this] { return parar_ || pedido_.has_value(); });
        // Never sooner than one interval after the last try (or the start).
        while (!parar_ && acordar_.wait_until(lock, proxima) != std::cv_status::timeout) {
        }
        if (parar_)
            return;
        const Alvo alvo = *pedido_;
        pedido_.reset();
        lock.unlock();
        tentar(alvo);
        lock.lock();
        proxima = std::chrono::steady_clock::now() + intervalo_;
    }
}

void RetornoRetaguarda::tentar(const Alvo& alvo) {
    // The configuration is read afresh, as every lookup does: a back office that moved while the
    // station counted without it (a new address put in Conf.ini) is found at its new place.
    const QString configurada = ConfigValue(QStringLiteral("Caminho_Dados"));
    const QString retaguarda = configurada.isEmpty() ? alvo.retaguarda : configurada;
    data::TravunoData db;
    db.keepBackOfficeOpen.setEnabled(false);
    db.DB_DAT.setDatabaseName(retaguarda);
    db.DB_DAT.setCallLimit(alvo.limiteMs);
    db.DBTRAVUNO.setDatabaseName(alvo.contagem);
    db.DBTRAVUNO.setCallLimit(kLimiteContagemMs);

    bool alcancada = false;
    int semDescricao = -1;
    try {
        db.DB_DAT.connect();
        alcancada = true;
        db.DBTRAVUNO.connect();
        semDescricao = CompletarDescricoes(db, retaguarda, [this] {
            std::lock_guard lock(mutex_);
            return parar_;
        });
    } catch (const data::ConnectionLost& e) {
        if (e.objectName() == db.DB_DAT.objectName())
            alcancada = false;
    } catch (const std::exception&) {
        // the back office answered; the rows wait for the next try
    }
    if (!alcancada) {
        // Still away: tried again after the interval, for the same rows.
        std::lock_guard lock(mutex_);
        if (!pedido_)
            pedido_ = alvo;
    }
    emit respondeu(alcancada, semDescricao);
}
