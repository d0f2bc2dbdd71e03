/*
 * Decides whether a typed password opens the station by querying operator passwords joined with
 * their staff rows, then weighing a failed query, an empty entry, the master password and the
 * returned row in that order.
 */
#include "station/AcessoControle.h"

#include "data/DataSet.h"
#include "data/fb/FbError.h"
#include "platform/Settings.h"

#include <exception>

Senha ConferirSenha(data::DataSet& busca, const QString& digitada) {
    std::exception_ptr falha;
    bool nenhumaIgual = false;
    try {
        busca.close();
        busca.setSql(QStringLiteral(
            "select pw.USUARIO, pw.SENHA, pw.CODFUNC, pw.NOMEFUNC,pw.HB_PC_DAV,f.cargo from CONSPW "
            "pw inner join funcion f on f.codigo=pw.codfunc where SENHA = :senha"));
        // Bound as typed; only the later comparisons use the trimmed text.
        busca.setParam(QStringLiteral("senha"), digitada);
        busca.open();
    } catch (const fb::FbError& e) {
        // Longer than the column, or with a character the back office's character set lacks:
        // no operator has that password.
        if (e.isTextTheColumnCannotHold())
            nenhumaIgual = true;
        else
            falha = std::current_exception();
    } catch (...) {
        // Kept rather than rethrown, so the master password is checked first.
        falha = std::current_exception();
    }
    const QString senha = digitada.trimmed();
    const bool mestre = !senha.isEmpty() && senha == MasterPassword();
    if (falha) {
        if (mestre)
            return Senha::Aceita;
        std::rethrow_exception(falha);
    }
    // A blank entry is refused even if the query returned rows.
    if (senha.isEmpty())
        return Senha::Recusada;
    if (mestre)
        return Senha::Aceita;
    if (nenhumaIgual)
        return Senha::Recusada;
    // Compares the trimmed entry with the SENHA of the row the dataset is on.
    return senha == busca.fieldByName(QStringLiteral("SENHA")).asString() ? Senha::Aceita
                                                                          : Senha::Recusada;
}
