#pragma once

#include "station/StationContext.h"

#include <QSet>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QGroupBox;
class QTableView;
class QFrame;
class DataSetModel;
class RetornoRetaguarda;
struct ResultadoEntrada;
class QResizeEvent;

// The counting page ("Travuno" tab, TabSheet1): barcode entry, check digit, product lookup,
// count recording, the counted-rows list and the search of an already counted code.
class CountingPage : public QWidget {
    Q_OBJECT
public:
    CountingPage(StationContext& ctx, QWidget* parent = nullptr);

    // F5/F3: show the search box and put the focus in its field.
    void MostrarPesquisa();
    // The focus where the next scan goes: the barcode field, or "Ok" while a rejected entry
    // waits for it.
    void FocarEntrada();

    // What the window asks of the page.
    void MostrarStatus(const QString& texto); // the status line, painted at once
    void LimparDigito();
    // After start-up: rows of the count database still without descriptions are counted, and
    // completed in the background.
    void VerificarSemDescricao();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Handlers of the controls.
    void EDCodigoBarraEnter();
    void EDCodigoBarraExit();
    void Button2Click();
    void EdPesqBarraExit();
    void DBGrid6KeyPress(QChar key);
    void DBGrid6KeyUp(int key);

    void construirEntrada();
    void construirPainelQuantidade();
    void construirPainelErro();
    void construirListaContados();
    void construirPesquisaContado();
    void construirPesquisaNome();
    void construirRetaguarda();
    void ligarEventos();

    void Mostrar(const ResultadoEntrada& r);
    void MostrarLeitura(const ResultadoEntrada& r);
    void MostrarGravacao(const ResultadoEntrada& r);
    void MostrarDesfecho(const ResultadoEntrada& r);
    void MostrarBuscaNome(const ResultadoEntrada& r);
    void MostrarRegistrada(const QString& mensagem);
    void Rejeitar(const QString& mensagem);
    void LimparEntrada();
    void MostrarGrade();
    void ErroAoGravar();
    void Escolher();
    void MostrarRetaguarda();
    void ProcurarRetaguarda();
    void RetaguardaRespondeu(bool alcancada, int semDescricao);

    // Controls, under the object names by which whatever drives the window finds them.
    QLabel* Label11 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* EDCodigoBarra = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label61 = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* EDOp = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* EDQtde = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* Label16 = nullptr;
    QTableView* DBGrid1 = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    QLabel* Label15 = nullptr;
    QLineEdit* EdPesqBarra = nullptr;
    QTableView* DBGrid6 = nullptr;
    DataSetModel* DSPesq = nullptr;
    DataSetModel* DSPesquisa = nullptr;
    // The back office's state, shown only when it cannot be reached or rows still wait for
    // their descriptions.
    QLabel* LabelRetaguarda = nullptr;

    StationContext& ctx_;
    bool saindo_ = false;
    RetornoRetaguarda* retorno_ = nullptr;
    int semDescricao_ = 0; // rows of the count database still without their descriptions
    // Keys pressed while the search grid had the focus: only their release may pick.
    QSet<int> teclasNaGrade_;
};
