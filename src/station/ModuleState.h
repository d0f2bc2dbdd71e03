#pragma once

#include <QString>

// Values shared by the station's operations for the whole run; all start empty (or 0).
struct ModuleState {
    QString vCaminhoDados;    // back-office database name from the configuration
    QString vCaminhoContagem; // this station's count database name
    QString vNomeEmpresa;     // company name shown in the caption
    enum class TipoEstoque { Nenhum, EST1, ESTMEDIO };
    TipoEstoque vTipoEstoque = TipoEstoque::Nenhum;      // stock column the DRAV feed changes
    TipoEstoque vEstoqueConferido = TipoEstoque::Nenhum; // the column "Conferir Estoque" used last
};
