#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// Asks, from a thread of its own and never from the operator's, whether the back office answers
// again, and then completes the rows stored without it (CompletarDescricoes), with connections
// of its own. Tries are spaced by the interval; while the back office does not answer it is
// tried again after each interval, until a try reaches it.
class RetornoRetaguarda : public QObject {
    Q_OBJECT
public:
    struct Alvo {
        QString retaguarda; // the back office, as DB_DAT names it
        QString contagem;   // the count database holding the rows, as DBTRAVUNO names it
        int limiteMs = 0;   // the limit of each back-office call
    };

    explicit RetornoRetaguarda(std::chrono::milliseconds intervalo, QObject* parent = nullptr);
    // Waits for a try under way (each of its calls has a limit).
    ~RetornoRetaguarda() override;

    // A try, no sooner than one interval after the last one.
    void solicitar(const Alvo& alvo);

signals:
    // From the worker's thread: whether the back office answered, and how many rows are still
    // without a description (-1: not known, the count database could not be read).
    void respondeu(bool alcancada, int semDescricao);

private:
    void rodar();
    void tentar(const Alvo& alvo);

    const std::chrono::milliseconds intervalo_;
    std::mutex mutex_;
    std::condition_variable acordar_;
    std::optional<Alvo> pedido_;
    bool parar_ = false;
    std::thread thread_;
};
