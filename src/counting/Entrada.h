#pragma once

#include "util/Conversao.h"

#include <QLocale>
#include <QString>

// Reading the barcode field: sign, quantity and code of one count entry.

enum class TipoEntrada {
    Vazia,  // nothing typed
    Nome,   // does not begin with a digit or "-": a product name to search for
    Codigo, // an entry: [-][Q*]CODE
};
TipoEntrada ClassificarEntrada(const QString& texto);

// "-" when the text begins with a minus sign, else "+".
QString SinalDaEntrada(const QString& texto);

// What the entry scan reads: the entry's sign ("-" when the text begins with a minus sign, else
// "+"), its quantity and its code, not yet normalised.
struct EntradaLida {
    QString sinal;
    Quantidade quantidade;
    QString codigo;
};

// The entry scan. Walks the text once; at a "*" what stands before it becomes the quantity, and at
// a "*" or a "-" the text is cut after the sign (at most 20 characters kept, which become the
// code). The walk goes on at the next position of the cut text, so the first characters of every
// remainder are never looked at ("-*789" keeps "*789", "5*-789" keeps "-789"). Without a quantity
// (or with 0) the quantity is 1 and, unless a minus was met, the code is what is left of the text.
// Throws ConversionError on a quantity that is no number or that a quantity cannot hold.
EntradaLida VarrerEntrada(const QString& texto, const QLocale& locale);

// A code of at most 8 characters is read as an integer and padded to 13 digits; longer codes stay
// as typed. Throws ConversionError.
QString NormalizarCodigo(const QString& codigo);

// What a code that the barcode table does not hold must prove.
enum class Verificacao {
    Nenhuma, // begins with "00" or is shorter than 8 characters: taken as it is
    Digito,  // 8 to 14 characters: its last character must be its check digit
    Errado,  // longer than 14 characters: never a valid code
};
Verificacao VerificacaoExigida(const QString& codigo);
