#pragma once

#include "data/NamedParams.h"
#include "data/fb/Statement.h"

#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace data {

class Database;
class Transaction;

// One value of the current row, read by name.
class Field {
public:
    Field(const fb::Cell* cell, QString name) : cell_(cell), name_(std::move(name)) {}
    // No current row reads as empty text / 0.
    QString asString() const { return cell_ && !cell_->isNull ? cell_->text : QString(); }
    qint64 asInteger() const;
    bool isNull() const { return !cell_ || cell_->isNull; }

private:
    const fb::Cell* cell_;
    QString name_;
};

// A query or dataset: one statement text at a time, named ":param" parameters,
// rows fetched from the server only as far as they are read, and optionally cached inserts and
// deletes written through its own insert/delete statements.
class DataSet : public QObject {
    Q_OBJECT
public:
    DataSet(QString objectName, Database& db, Transaction& tr);
    ~DataSet() override;

    Database& database() const { return db_; }
    Transaction& transaction() const { return tr_; }

    const QString& sql() const { return sql_; }
    void setSql(const QString& sql);
    void clearSql() { setSql(QString()); }
    // Numbers are given as numbers (fb::Value), never as text to be read back.
    void setParam(const QString& name, const fb::Value& value);

    // Opens a select; positioned on the first row. Already open: nothing happens.
    void open();
    void close();
    bool active() const { return open_; }
    // Runs a statement that returns no rows (or the one row of "update ... returning").
    void execSQL();
    // Asks the statement as one question whose answer comes back with the request (one round
    // trip, nothing prepared or fetched apart): the text of the first column of the first row,
    // "" when that value is null, nullopt when there is no row. A question that gives several
    // rows is read through a cursor instead, as open() reads it. The dataset is left closed.
    std::optional<QString> firstValue();
    // The same for a question of `columnCount` columns that gives at most one row: the texts of
    // its values ("" for null), nullopt when there is no row.
    std::optional<QStringList> firstRow(unsigned columnCount);
    // A value the statement the last execSQL ran gave back ("returning"); NULL when it changed
    // no row.
    Field returnedField(const QString& name) const;
    // Whether the server described the statement the last execSQL ran (or tried) as selectable.
    bool executedSelectable() const { return executed_ && executed_->isSelect(); }
    // Rows changed by the statement the last execSQL ran. Asked of the server, one round trip:
    // where a "returning" value tells enough, it is the cheaper way.
    qint64 rowsAffected();

    // Navigation over the rows read so far (more are fetched as needed).
    void first();
    void next();
    bool eof() const { return eof_; }
    bool isEmpty();
    int currentRow() const { return current_; }
    void setCurrentRow(int row);

    Field fieldByName(const QString& name) const;
    int fieldIndex(const QString& name) const; // -1 when unknown
    QStringList fieldNames() const;

    // Access for grids: rows fetched so far, fetching more on request.
    int fetchedCount() const { return int(rows_.size()); }
    bool canFetchMore() const { return open_ && rs_.isOpen(); }
    int fetchMore(int count);
    void fetchAll();
    const fb::Cell& cell(int row, int column) const { return rows_[size_t(row)][size_t(column)]; }

    // Cached editing.
    void setCachedUpdates(bool on) { cached_ = on; }
    void setInsertSql(const QString& sql) { insertSql_ = parseNamedParams(sql); }
    void setDeleteSql(const QString& sql) { deleteSql_ = parseNamedParams(sql); }
    // The key column filled from the generator when a posted row leaves it empty.
    void setGeneratorField(const QString& field, const QString& generator);
    void append();
    void setFieldValue(const QString& name, const std::optional<QString>& value);
    void post();
    void deleteCurrent();
    bool updatesPending() const { return !pending_.empty(); }
    void applyUpdates();

signals:
    // The set of rows was replaced (opened, closed, reloaded).
    void reset();
    // Rows [first, last] were appended to the rows read so far.
    void rowsAdded(int first, int last);
    void rowRemoved(int row);
    void currentChanged(int row);

private:
    friend class Transaction;
    // The transaction ended: the cursor is closed. The prepared statements belong to the
    // connection and stay for the next transaction, unless the connection goes too.
    void closeForTransactionEnd(bool connectionGoes);
    // The connection is lost: the cursor and the prepared statements are let go of without a
    // word to the server.
    void closeForConnectionLoss();
    // The connection goes to another to end: the cursor is closed and the prepared statements
    // are handed over, to be let go of after the detach, which frees them on the server without
    // a request each.
    void handOverPrepared(std::vector<fb::Statement>& to);
    void ensureConnection();
    // Closed, with a statement to send and a connection to send it on.
    void readyForOneRequest();
    fb::Params boundParams(const ParsedSql& parsed, const std::vector<fb::Cell>* row) const;
    // The statement for `sql`, prepared once and reused until the connection ends, so that a
    // query re-run with new parameters, row after row or scan after scan, is not prepared again.
    fb::Statement& prepared(const QString& sql);
    void dropPrepared();
    // Runs the insert or delete statement for one row, its columns bound by name.
    void writeRow(const ParsedSql& statement, const std::vector<fb::Cell>& row);
    const fb::Statement& executed() const;
    void closeCursor(bool connectionLost = false);
    bool fetchOne();
    qint64 nextGeneratorValue();

    struct Pending {
        enum Kind { Insert, Delete } kind;
        std::vector<fb::Cell> row;
    };

    QString objectName_;
    Database& db_;
    Transaction& tr_;
    QString sql_;
    ParsedSql parsed_;
    std::map<QString, fb::Value> params_; // by lower-case name
    struct Prepared {
        QString sql;
        fb::Statement stmt;
    };
    static constexpr size_t kPreparedKept = 4;
    std::vector<std::unique_ptr<Prepared>> prepared_; // most recently used first
    const fb::Statement* cursorStmt_ = nullptr;       // the statement behind the open cursor
    const fb::Statement* executed_ = nullptr;         // the statement execSQL ran last
    fb::ResultSet rs_;
    std::vector<fb::Column> columns_;
    std::vector<std::vector<fb::Cell>> rows_;
    int current_ = -1;
    bool open_ = false;
    bool eof_ = true;
    bool editing_ = false;
    bool cached_ = false;
    ParsedSql insertSql_;
    ParsedSql deleteSql_;
    QString generatorField_;
    QString generator_;
    std::vector<Pending> pending_;
};

} // namespace data
