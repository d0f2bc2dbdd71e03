#pragma once

#include "consolidation/StockPreview.h"
#include "ui/EscolherPlanilha.h"

#include <QDialog>

class MessageBoxes;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QSortFilterProxyModel;

// The window of "Conferir Estoque": the products the feed would change, sortable and filtered
// by the size of their difference, and apart from them the rows it would not apply with the
// reason. Nothing here writes to a database.
class PreviaDialog : public QDialog {
    Q_OBJECT
public:
    PreviaDialog(PreviaAlimentacao previa, MessageBoxes& boxes, QWidget* parent = nullptr);
    ~PreviaDialog() override;

    // Where "Exportar" saves; the save dialog unless replaced.
    EscolhaArquivo escolherArquivo;

    const PreviaAlimentacao& previa() const { return previa_; }
    // The filter as typed; empty when none.
    std::optional<double> minimo() const;

private:
    void BTExportarClick();

    class ModeloProdutos;
    class ModeloNaoAplicadas;
    class FiltroDiferenca;
    void atualizarResumo();
    QBoxLayout* construirFiltro();
    QWidget* construirSecoes();
    QBoxLayout* construirBotoes();
    void ligarEventos();

    // Controls, under the object names by which whatever drives the window finds them.
    QLabel* LabelResumo = nullptr;
    QLineEdit* EDDiferenca = nullptr; // "only differences larger than"; empty shows all
    QTableView* GridProdutos = nullptr;
    QTableView* GridNaoAplicadas = nullptr;
    QPushButton* BTExportar = nullptr;
    QPushButton* BTFechar = nullptr;

    PreviaAlimentacao previa_;
    MessageBoxes& boxes_;
    ModeloProdutos* produtos_ = nullptr;
    FiltroDiferenca* filtro_ = nullptr;
    ModeloNaoAplicadas* naoAplicadas_ = nullptr;
    QSortFilterProxyModel* ordemNaoAplicadas_ = nullptr;
};
