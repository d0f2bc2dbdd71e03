/*
 * Cuts SQL text into consecutive pieces: next() classifies the character at the current start and
 * pieceEnd() finds where that kind of piece stops, so the pieces together cover the whole text.
 */
#include "data/SqlScanner.h"

namespace data {

SqlScanner::Kind SqlScanner::kindAt(qsizetype i) const {
    const QChar c = sql_.at(i);
    const QChar following = i + 1 < sql_.size() ? sql_.at(i + 1) : QChar();
    if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
        return Kind::Quoted;
    if (c == QLatin1Char('-') && following == QLatin1Char('-'))
        return Kind::LineComment;
    if (c == QLatin1Char('/') && following == QLatin1Char('*'))
        return Kind::BlockComment;
    return Kind::Plain;
}

qsizetype SqlScanner::pieceEnd(qsizetype from, Kind kind) const {
    const qsizetype n = sql_.size();
    switch (kind) {
    case Kind::Quoted: {
        const QChar quote = sql_.at(from);
        qsizetype j = from + 1;
        while (j < n) {
            if (sql_.at(j) == quote) {
                // A doubled quote is skipped as one character: in 'it''s' the piece ends only
                // after the last quote.
                if (j + 1 < n && sql_.at(j + 1) == quote) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    case Kind::LineComment: {
        const qsizetype j = sql_.indexOf(QLatin1Char('\n'), from);
        return j < 0 ? n : j;
    }
    case Kind::BlockComment: {
        const qsizetype j = sql_.indexOf(QLatin1String("*/"), from + 2);
        return j < 0 ? n : j + 2;
    }
    case Kind::Plain:
        break;
    }
    qsizetype j = from + 1;
    // A plain run stops at the first character that opens another kind; a lone '-' or '/' stays
    // plain.
    while (j < n && kindAt(j) == Kind::Plain)
        ++j;
    return j;
}

bool SqlScanner::next() {
    start_ += length_;
    if (start_ >= sql_.size()) {
        length_ = 0;
        return false;
    }
    kind_ = kindAt(start_);
    length_ = pieceEnd(start_, kind_) - start_;
    return true;
}

} // namespace data
