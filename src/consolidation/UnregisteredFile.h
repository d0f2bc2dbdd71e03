#pragma once

#include <QString>

// The list of barcodes the back office does not know, one line per barcode, for the supervisor
// to check after a feed: 8-bit text, lines ended by CR LF.
inline constexpr const char* ArquivoVerifCod = "C:\\Travuno\\Verif_cod.TXT";

// Appends `linha` and CR LF to the file, creating it when missing. Raises std::runtime_error when
// the file cannot be written.
void GerarArquivoTXT(const QString& linha);
// Deletes the file; a missing file is fine, one that stays behind raises std::runtime_error.
void ApagarArquivoTXT();
