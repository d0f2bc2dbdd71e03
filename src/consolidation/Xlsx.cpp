#include "consolidation/Xlsx.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <xlsxwriter.h>

namespace {

// The last row a sheet holds, counted from 0 (the header is row 0).
constexpr size_t kUltimaLinha = 1048575;
// Widths in characters of the default font: room for the filter's button beside a title, and a
// ceiling so one long description does not push the other columns off the screen.
constexpr int kFolga = 3;
constexpr int kLarguraMaxima = 60;

[[noreturn]] void falhar(const QString& motivo) {
    throw std::runtime_error(
        QStringLiteral("Não foi possível gerar a planilha\r\r%1").arg(motivo).toStdString());
}

void conferir(lxw_error e) {
    if (e != LXW_NO_ERROR)
        falhar(QString::fromUtf8(lxw_strerror(e)));
}

int casasDecimais(const QString& numero) {
    const qsizetype ponto = numero.indexOf(QLatin1Char('.'));
    return ponto < 0 ? 0 : int(numero.size() - ponto - 1);
}

// The number as the format shows it: one more character per group of thousands.
int larguraNumero(const QString& numero) {
    const qsizetype ponto = numero.indexOf(QLatin1Char('.'));
    const qsizetype inteiros =
        (ponto < 0 ? numero.size() : ponto) - (numero.startsWith(QLatin1Char('-')) ? 1 : 0);
    return int(numero.size() + std::max<qsizetype>(0, (inteiros - 1) / 3));
}

struct Coluna {
    int decimais = 0;
    int largura = 0;
};

std::vector<Coluna> medirColunas(const Tabela& t) {
    std::vector<Coluna> colunas(size_t(t.cabecalho.size()));
    for (size_t c = 0; c < colunas.size(); ++c)
        colunas[c].largura = int(t.cabecalho[qsizetype(c)].size());
    for (const LinhaTabela& linha : t.linhas)
        for (size_t c = 0; c < std::min(linha.size(), colunas.size()); ++c) {
            const Celula& cel = linha[c];
            if (cel.numero)
                colunas[c].decimais = std::max(colunas[c].decimais, casasDecimais(cel.texto));
            colunas[c].largura = std::max(colunas[c].largura, cel.numero ? larguraNumero(cel.texto)
                                                                         : int(cel.texto.size()));
        }
    return colunas;
}

QString formatoNumero(int decimais) {
    return decimais == 0 ? QStringLiteral("#,##0")
                         : QStringLiteral("#,##0.") + QString(decimais, QLatin1Char('0'));
}

void escrever(lxw_workbook* livro, const Tabela& t) {
    lxw_worksheet* folha = workbook_add_worksheet(livro, "Travuno");
    if (!folha)
        falhar(QStringLiteral("A folha da planilha não foi criada."));
    lxw_format* negrito = workbook_add_format(livro);
    format_set_bold(negrito);
    const std::vector<Coluna> colunas = medirColunas(t);
    std::vector<lxw_format*> formatos;
    for (size_t c = 0; c < colunas.size(); ++c) {
        lxw_format* f = workbook_add_format(livro);
        format_set_num_format(f, formatoNumero(colunas[c].decimais).toUtf8().constData());
        formatos.push_back(f);
        const double largura = std::min(colunas[c].largura + kFolga, kLarguraMaxima);
        conferir(worksheet_set_column(folha, lxw_col_t(c), lxw_col_t(c), largura, nullptr));
    }
    for (size_t c = 0; c < colunas.size(); ++c)
        conferir(worksheet_write_string(folha, 0, lxw_col_t(c),
                                        t.cabecalho[qsizetype(c)].toUtf8().constData(), negrito));
    for (size_t r = 0; r < t.linhas.size(); ++r) {
        const LinhaTabela& linha = t.linhas[r];
        for (size_t c = 0; c < linha.size(); ++c) {
            const Celula& cel = linha[c];
            const auto lr = lxw_row_t(r + 1);
            const auto lc = lxw_col_t(c);
            if (cel.texto.isEmpty())
                continue; // an empty cell, neither text nor number
            bool ok = false;
            const double valor = cel.numero ? cel.texto.toDouble(&ok) : 0;
            if (ok)
                conferir(worksheet_write_number(folha, lr, lc, valor,
                                                c < formatos.size() ? formatos[c] : nullptr));
            else // text, or a number text no spreadsheet could read: kept as it came
                conferir(
                    worksheet_write_string(folha, lr, lc, cel.texto.toUtf8().constData(), nullptr));
        }
    }
    if (!colunas.empty()) {
        worksheet_freeze_panes(folha, 1, 0);
        conferir(worksheet_autofilter(folha, 0, 0, lxw_row_t(t.linhas.size()),
                                      lxw_col_t(colunas.size() - 1)));
    }
}

} // namespace

QByteArray GerarXlsx(const Tabela& tabela) {
    if (tabela.linhas.size() > kUltimaLinha)
        falhar(QStringLiteral("São %1 linhas; uma planilha .xlsx guarda no máximo %2. Salve como "
                              "CSV.")
                   .arg(tabela.linhas.size())
                   .arg(kUltimaLinha));
    // The library writes to a file by name; the caller saves the bytes where they belong.
    QTemporaryDir pasta;
    if (!pasta.isValid())
        falhar(pasta.errorString());
    const QByteArray caminho = QFile::encodeName(pasta.filePath(QStringLiteral("planilha.xlsx")));
    const QByteArray temporarios = QFile::encodeName(pasta.path());
    lxw_workbook_options opcoes{};
    opcoes.tmpdir = const_cast<char*>(temporarios.constData());
    lxw_workbook* livro = workbook_new_opt(caminho.constData(), &opcoes);
    if (!livro)
        falhar(QStringLiteral("Memória insuficiente."));
    try {
        escrever(livro, tabela);
    } catch (...) {
        workbook_close(livro); // also frees it; the half-made file goes with the folder
        throw;
    }
    conferir(workbook_close(livro));
    QFile arquivo(QString::fromLocal8Bit(caminho));
    if (!arquivo.open(QIODevice::ReadOnly))
        falhar(arquivo.errorString());
    return arquivo.readAll();
}
