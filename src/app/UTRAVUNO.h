#pragma once

#include "data/TravunoData.h"
#include "platform/Alarm.h"
#include "station/ModuleState.h"
#include "station/Station.h"
#include "station/StationContext.h"
#include "ui/QtMessageBoxes.h"

#include <QMainWindow>
#include <memory>

class CountingPage;
class ProcessingPage;
class MaintenanceCommands;
class TEnterZq;
class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QTabWidget;

// The station's one window: the counting and processing pages, the password box, the main menu,
// start-up and the (re)connection of the back office. It owns every database object and the
// module-level state for the whole run.
class TFrTravuno : public QMainWindow {
    Q_OBJECT
public:
    // Modal boxes go to `boxes` when given (tests), else to the window's own QMessageBox ones.
    explicit TFrTravuno(MessageBoxes* boxes = nullptr, QWidget* parent = nullptr);
    ~TFrTravuno() override;

    static const QString kWrongPassword;

    // Event handlers. Each one shows an error that ends it in the general error report.
    void FormShow();      // start-up; runs once (when the window is first shown, or when called)
    void L1Click();       // "Login": the password box, or access closed again
    void Button14Click(); // "Confirmar" of the password box
    void Button15Click(); // "Cancelar" of the password box
    void S1Click();       // "Sair"

    data::TravunoData& data() { return data_; }
    ModuleState& state() { return state_; }
    MessageBoxes& boxes() { return *boxes_; }
    Alarm& alarm() { return alarm_; }
    StationContext& context() { return ctx_; }
    station::Station& station() { return station_; }
    MaintenanceCommands& maintenance() { return *maintenance_; }

    // The processing tab and the "Utilitário" menu are open (access control).
    bool acessoLiberado() const { return station_.acessoLiberado(); }
    // The program was told to end (start-up failure or "Sair").
    bool terminated() const { return terminated_; }

signals:
    void terminateRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Key preview: sees the keys of this window before the focused control.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormClose();
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);
    void PageControl1Enter();
    void TabSheet1Show();

    void buildPages();
    void buildPasswordBox(QWidget* central);
    void buildMenu();
    void wireEvents();
    // Shows or hides the processing tab and the "Utilitário" menu as access control says.
    void MostrarAcesso(bool open);
    void Terminate();

    // Controls, under the object names by which whatever drives the window finds them.
    QTabWidget* PageControl1 = nullptr;
    CountingPage* TabSheet1 = nullptr;
    ProcessingPage* TabSheet2 = nullptr;
    QGroupBox* gb_senha = nullptr;
    QLabel* Label33 = nullptr;
    QLineEdit* EditSenhaEntrada = nullptr;
    QPushButton* Button14 = nullptr;
    QPushButton* Button15 = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QAction* L1 = nullptr;
    QMenu* Utilitrio1 = nullptr;
    QAction* Zerarestoquemdio1 = nullptr;
    QAction* Zerarestoque1 = nullptr;
    QAction* DRAVZerarestoque1 = nullptr;
    QAction* Restrutura1 = nullptr;
    QAction* S1 = nullptr;
    TEnterZq* EnterZq1 = nullptr;

    std::unique_ptr<QtMessageBoxes> ownBoxes_;
    MessageBoxes* boxes_;
    data::TravunoData data_;
    ModuleState state_;
    Alarm alarm_;
    station::Station station_;
    StationContext ctx_;
    std::unique_ptr<MaintenanceCommands> maintenance_;
    bool started_ = false;
    bool terminated_ = false;
    bool closePending_ = false;
};
