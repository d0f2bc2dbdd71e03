#pragma once

#include <QString>
#include <QStringView>

namespace data {

// Walks SQL text piece by piece, so that the readers of statements (script splitting, named
// parameters, database creation) agree on what is quoted text and what is a comment.
// A quoted piece runs to its closing quote, a doubled quote staying inside; a line comment runs
// to the end of its line (the line feed is plain text again); a block comment to its "*/". Pieces
// left open at the end of the text run to the end.
class SqlScanner {
public:
    enum class Kind { Plain, Quoted, LineComment, BlockComment };

    explicit SqlScanner(const QString& sql) : sql_(sql) {}

    // Moves to the next piece; false at the end of the text.
    bool next();

    Kind kind() const { return kind_; }
    qsizetype start() const { return start_; }
    QStringView text() const { return QStringView(sql_).mid(start_, length_); }
    bool isComment() const { return kind_ == Kind::LineComment || kind_ == Kind::BlockComment; }

private:
    qsizetype pieceEnd(qsizetype from, Kind kind) const;
    Kind kindAt(qsizetype i) const;

    const QString& sql_;
    Kind kind_ = Kind::Plain;
    qsizetype start_ = 0;
    qsizetype length_ = 0;
};

} // namespace data
