#pragma once

#include "data/fb/Handle.h"
#include "data/fb/Value.h"

#include <QLocale>
#include <QString>
#include <QVariant>
#include <firebird/Interface.h>
#include <optional>
#include <vector>

namespace fb {

class Attachment;
class Transaction;
class ResultSet;

struct Column {
    QString name; // alias as the statement names it
    unsigned type = 0;
    int subType = 0;
    int scale = 0;
    unsigned charset = 0;
    unsigned length = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

// One value of a fetched row: its text as the station shows it and its native value.
struct Cell {
    bool isNull = true;
    QString text;
    QVariant native; // qint64, double, QString, QDate/QTime/QDateTime, bool
    // An integer or NUMERIC column's value as the server keeps it: `native` holds a NUMERIC as
    // a double, which cannot say every such value exactly.
    std::optional<Decimal> exact;
};

class Statement {
public:
    Statement() = default;

    static Statement prepare(const Attachment& att, const Transaction& tra, const QString& sql);
    // Lets go of the handle without a request to the server (its connection is lost).
    void release();

    bool isValid() const { return bool(stmt_); }
    bool isSelect() const;
    unsigned type() const { return type_; }
    unsigned paramCount() const { return unsigned(inputs_.size()); }
    const std::vector<Column>& columns() const { return columns_; }

    // Runs a statement for at most one row back: the row an "update ... returning" or a
    // procedure gives back is kept (output()), and so is the one row of a statement the server
    // describes as selectable (a select, or a DML "returning" that newer servers describe so),
    // in the same round trip; a second row raises FbError::isMultipleRows, no row leaves every
    // value NULL.
    // Numbers given back are written with `cells`' decimal separator.
    void execute(const Transaction& tra, const Params& params = {},
                 const QLocale& cells = QLocale::c());
    // Values the last execute gave back, one per column(); empty when the statement has none.
    const std::vector<Cell>& output() const { return output_; }
    // Rows inserted, updated or deleted by the last execute. Asked of the server (one round
    // trip on a remote attachment), so only callers that need the count pay for it.
    quint64 affectedRecords() const;
    // The rows' numbers are written with `cells`' decimal separator.
    ResultSet openCursor(const Transaction& tra, const Params& params = {},
                         const QLocale& cells = QLocale::c());

    // Runs a question and brings back the first column of its one row with the answer to the
    // request itself: one round trip on a remote attachment, with no prepare and no fetch of
    // its own. The value travels as text converted by the server. nullopt when there is no row;
    // a question that finds several rows raises FbError::isMultipleRows(), one with several
    // columns another FbError.
    static std::optional<Cell> singleValue(const Attachment& att, const Transaction& tra,
                                           const QString& sql, const Params& params = {});
    // The same for a question of `columnCount` columns: every value of its one row, or nullopt
    // when there is no row.
    static std::optional<std::vector<Cell>> singleRow(const Attachment& att, const Transaction& tra,
                                                      const QString& sql, unsigned columnCount,
                                                      const Params& params = {});

private:
    friend class ResultSet;
    using Metadata = Handle<Firebird::IMessageMetadata, JustRelease>;
    struct Input {
        Metadata meta;
        std::vector<unsigned char> buffer;
    };
    // `targets`: what the prepared statement expects, one per parameter; null when unprepared.
    static void buildInput(Input& in, const Params& params, const std::vector<Column>* targets);

    Handle<Firebird::IStatement, Free> stmt_;
    Metadata outMeta_;
    unsigned outLength_ = 0;
    unsigned type_ = 0;
    std::vector<Column> inputs_;
    std::vector<Column> columns_;
    std::vector<Cell> output_;
};

// An open cursor of a select. Rows are fetched one at a time, on demand.
class ResultSet {
public:
    ResultSet() = default;

    bool isOpen() const { return bool(rs_); }
    // Reads the next row into the current row; false at the end (the cursor is then closed).
    bool fetchNext();
    const std::vector<Cell>& row() const { return row_; }
    const std::vector<Column>& columns() const { return columns_; }
    // The cursor is gone afterwards even when the server reports an error.
    void close() { rs_.end(); }
    // Lets go of the cursor without a request to the server (its connection is lost).
    void release() { rs_.release(); }

private:
    friend class Statement;
    Handle<Firebird::IResultSet, Close> rs_;
    std::vector<Column> columns_; // own copy: the statement object may move
    std::vector<unsigned char> buffer_;
    std::vector<Cell> row_;
    QLocale locale_;
};

} // namespace fb
