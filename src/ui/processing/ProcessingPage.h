#pragma once

#include "consolidation/ConsolidationOutput.h"
#include "consolidation/TerminalRegistry.h"
#include "station/StationContext.h"
#include "ui/EscolherPlanilha.h"

#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QPlainTextEdit;
class QProgressBar;
class DataSetModel;
class PreviaDialog;

// The processing page ("Processar Arquivos", TabSheet2): terminal registry and view, stock feed,
// cross-terminal barcode search. The handlers raise what ends them; the page's own controls run
// them through the general error report, and so must the window for TabSheet2Show.
class ProcessingPage : public QWidget, private ConsolidationOutput {
    Q_OBJECT
public:
    ProcessingPage(StationContext& ctx, QWidget* parent = nullptr);

    void TabSheet2Show();
    // The feed and the search across terminals; each does nothing while a run goes on.
    void Button4Click();
    void Button10Click();
    // The window of the last preview, while it is open.
    PreviaDialog* previa() const;

    // Where "Exportar" saves; the save dialog unless replaced.
    EscolhaArquivo escolherArquivo;

    // What the window asks of the page.
    void MostrarBancoDados(const QString& nome); // the back office's database name, painted at once
    void DesativarPaginaZq();                    // a DRAV back office: the ZQ page is not for it
    void OcultarAbaZq();                         // the ZQ page never shows a tab of its own

    // A feed or search is running (the window waits for it before closing). While it runs, the
    // commands that could start another run or change the registry are disabled and do nothing.
    bool busy() const { return busy_; }

signals:
    void busyChanged(bool busy);

private:
    // Handlers of the controls.
    void BTAdicionarClick();
    void Button3Click();
    void Button5Click();
    void Button7Click();
    void BTVisalizarClick();
    void Edit9Exit();
    void BTFazerBackupClick();
    void BTExportarClick();
    void BTConferirEstoqueClick();

    class Ocupado;
    void setBusy(bool busy);
    void construirLayout();
    void construirAbasTerminais();
    void construirPaginaDrav();
    void construirPaginaZq();
    QBoxLayout* construirComandos();
    QGroupBox* construirChecklist();
    QBoxLayout* construirResultados();
    void ligarModelos();
    void ligarEventos();
    const BackOffice& pagina() const; // the registry whose tab is shown
    void adicionar(const BackOffice& tipo, QLineEdit* primeiro, QLineEdit* caminho,
                   QLineEdit* terceiro);
    void remover(const BackOffice& tipo);

    void limparLista() override;
    void adicionarLinha(const QString& linha) override;
    void progresso(int terminal, int terminais, int linha, int linhas) override;

    // Controls, under the object names by which whatever drives the window finds them.
    QTabWidget* PageControl2 = nullptr;
    QWidget* TabSheet3 = nullptr; // DRAV page
    QWidget* TabSheet4 = nullptr; // ZQ page
    QLabel* Label6 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* Label34 = nullptr;
    QLineEdit* Edit12 = nullptr;
    QTableView* DBGrid2 = nullptr;
    QPushButton* BTAdicionar = nullptr;
    QPushButton* Button3 = nullptr;
    QLabel* Label17 = nullptr;
    QLineEdit* EDNomeTerminal = nullptr;
    QLabel* Label18 = nullptr;
    QLineEdit* EDCaminho = nullptr;
    QLabel* Label19 = nullptr;
    QLineEdit* EDOperado = nullptr;
    QTableView* DBGrid5 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* BTVisalizar = nullptr;
    QPushButton* Button4 = nullptr;
    QTableView* DBGrid3 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QLineEdit* Edit9 = nullptr;
    QPushButton* Button10 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label20 = nullptr;
    QLabel* Label21 = nullptr;
    QLabel* Label22 = nullptr;
    QLabel* Label23 = nullptr;
    QLabel* Label24 = nullptr;
    QLabel* Label25 = nullptr;
    QLabel* Label26 = nullptr;
    QLabel* Label27 = nullptr;
    QProgressBar* Progresso = nullptr;
    QPushButton* BTFazerBackup = nullptr;     // "Fazer Backup", beside the checklist's first step
    QLabel* LabelBackup = nullptr;            // the backup's progress, then its file
    QPushButton* BTExportar = nullptr;        // "Exportar": DBGrid3's rows as a spreadsheet file
    QPushButton* BTConferirEstoque = nullptr; // "Conferir Estoque": the feed previewed
    DataSetModel* DSTer_Travuno = nullptr;
    DataSetModel* DSTerminal = nullptr;
    DataSetModel* DSProcessar = nullptr;

    StationContext& ctx_;
    bool busy_ = false;
    QPointer<PreviaDialog> previa_;
};
