/*
 * Keeps one SQL statement with named parameters on a shared Database and Transaction: open
 * prepares it, opens a cursor and reads rows into memory only as navigation or fetchMore needs
 * them, with a current row for field reads. Prepared statements are cached, most recently used
 * first, and the one behind an open cursor is never evicted. Rows are added with append,
 * setFieldValue and post, and removed with deleteCurrent; each is written at once, or queued in
 * pending_ when cached_ and written by applyUpdates. firstValue and firstRow answer in one request
 * without a cursor. The transaction is told when the dataset closes, and calls back to close it at
 * transaction end or connection loss.
 */
#include "data/DataSet.h"

#include "data/DataError.h"
#include "data/Database.h"
#include "data/Transaction.h"
#include "data/fb/FbError.h"
#include "util/Conversao.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <ibase.h>

namespace data {

namespace {

// Values taken from rows go back to the server as they came: numbers as numbers, the rest in a
// locale-free form.
fb::Value paramValue(const fb::Cell& c) {
    // A null cell binds as SQL NULL.
    if (c.isNull)
        return std::nullopt;
    // An exact decimal goes first, so a numeric keeps its exact digits rather than the rounded
    // double in `native`.
    if (c.exact)
        return *c.exact;
    switch (c.native.typeId()) {
    case QMetaType::LongLong:
        return c.native.toLongLong();
    case QMetaType::Double:
        return c.native.toDouble();
    case QMetaType::QDate:
        return c.native.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return c.native.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case QMetaType::QDateTime:
        return c.native.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    default:
        // Other types go back as the text they were read as.
        return c.text;
    }
}

} // namespace

qint64 Field::asInteger() const {
    // A null field reads as 0.
    if (isNull())
        return 0;
    switch (cell_->native.typeId()) {
    case QMetaType::LongLong:
        return cell_->native.toLongLong();
    case QMetaType::Double:
        // Rounded to nearest with halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        return qint64(std::llround(cell_->native.toDouble()));
    case QMetaType::Bool:
        return cell_->native.toBool() ? 1 : 0;
    default:
        // Any other type is converted from its text by ParaInteiro64.
        return ParaInteiro64(cell_->text);
    }
}

DataSet::DataSet(QString objectName, Database& db, Transaction& tr)
    : objectName_(std::move(objectName)), db_(db), tr_(tr) {
    setObjectName(objectName_);
    // Registration with the transaction; the destructor removes it before closing.
    tr_.addUser(this);
}

DataSet::~DataSet() {
    tr_.removeUser(this);
    // true: the prepared statements go as well, since the dataset itself goes.
    closeForTransactionEnd(true);
}

void DataSet::setSql(const QString& sql) {
    sql_ = sql;
    parsed_ = parseNamedParams(sql);
    // Clearing here means setParam must follow setSql; values set before it are lost.
    params_.clear();
}

void DataSet::setParam(const QString& name, const fb::Value& value) {
    // Names are lowercased both here and in boundParams, so parameter names match in any case.
    params_[name.toLower()] = value;
}

void DataSet::setGeneratorField(const QString& field, const QString& generator) {
    generatorField_ = field;
    generator_ = generator;
}

void DataSet::ensureConnection() {
    db_.connect();
    tr_.ensureActive();
}

// With a row, each name takes that row's column, an OLD_ prefix stripped so OLD_CODIGO binds the
// CODIGO column; a name with no column binds NULL. Without a row, a name never set binds a
// default-constructed value.
fb::Params DataSet::boundParams(const ParsedSql& parsed, const std::vector<fb::Cell>* row) const {
    fb::Params out;
    out.reserve(parsed.names.size());
    for (const QString& name : parsed.names) {
        if (row) {
            QString col =
                name.startsWith(QStringLiteral("OLD_"), Qt::CaseInsensitive) ? name.mid(4) : name;
            int idx = fieldIndex(col);
            out.push_back(idx < 0 ? std::nullopt : paramValue((*row)[size_t(idx)]));
        } else {
            auto it = params_.find(name.toLower());
            out.push_back(it == params_.end() ? fb::Value() : it->second);
        }
    }
    return out;
}

void DataSet::open() {
    // An open dataset is not run again: close first so that new parameters take effect.
    if (open_)
        return;
    if (sql_.trimmed().isEmpty())
        throw DataError(QStringLiteral("%1: SQL statement is empty").arg(objectName_));
    ensureConnection();
    db_.guard([this] {
        fb::Statement& stmt = prepared(parsed_.sql);
        if (!stmt.isSelect())
            throw DataError(
                QStringLiteral("%1: the statement does not return rows").arg(objectName_));
        rs_ = stmt.openCursor(tr_.handle(), boundParams(parsed_, nullptr), db_.locale());
        cursorStmt_ = &stmt;
        columns_ = stmt.columns();
    });
    rows_.clear();
    pending_.clear();
    editing_ = false;
    open_ = true;
    // The first row is read now so that current_ and eof_ are right; if that fails the dataset is
    // closed again and the error goes on.
    try {
        fetchOne();
    } catch (...) {
        close();
        throw;
    }
    current_ = rows_.empty() ? -1 : 0;
    eof_ = rows_.empty();
    emit reset();
}

// On a miss the new statement goes in front, after the oldest entries are erased from the back
// until fewer than kPreparedKept remain, skipping the open cursor's statement. Erasing the
// executed statement clears executed_, so executed() throws instead of pointing at freed memory.
fb::Statement& DataSet::prepared(const QString& sql) {
    auto it = std::find_if(prepared_.begin(), prepared_.end(),
                           [&](const auto& p) { return p->sql == sql; });
    if (it == prepared_.end()) {
        auto p = std::make_unique<Prepared>(
            Prepared{sql, fb::Statement::prepare(db_.attachment(), tr_.handle(), sql)});
        // the statement of an open cursor stays until the cursor is closed
        for (auto old = prepared_.end();
             prepared_.size() >= kPreparedKept && old != prepared_.begin();) {
            --old;
            if (&(*old)->stmt == cursorStmt_)
                continue;
            if (&(*old)->stmt == executed_)
                executed_ = nullptr;
            old = prepared_.erase(old);
        }
        prepared_.insert(prepared_.begin(), std::move(p));
        return prepared_.front()->stmt;
    }
    // A hit moves to the front, the others keeping their order.
    std::rotate(prepared_.begin(), it, it + 1);
    return prepared_.front()->stmt;
}

void DataSet::dropPrepared() {
    // freed before the connection goes: every disconnect ends the transactions first
    executed_ = nullptr;
    prepared_.clear();
}

void DataSet::closeForTransactionEnd(bool connectionGoes) {
    // Without a lost connection the cursor is closed on the server.
    closeCursor();
    if (connectionGoes)
        dropPrepared();
}

void DataSet::handOverPrepared(std::vector<fb::Statement>& to) {
    closeCursor();
    // The statements move to the caller, which frees them from then on.
    for (auto& p : prepared_)
        to.push_back(std::move(p->stmt));
    dropPrepared();
}

void DataSet::closeForConnectionLoss() {
    // release rather than close: no call goes to a server that is gone.
    closeCursor(true);
    for (auto& p : prepared_)
        p->stmt.release();
    dropPrepared();
}

void DataSet::closeCursor(bool connectionLost) {
    // A dataset neither open nor holding a cursor statement has nothing to close.
    if (!open_ && !cursorStmt_)
        return;
    try {
        if (connectionLost)
            rs_.release();
        else
            rs_.close();
    } catch (...) {
        // a cursor on a lost connection is gone anyway
    }
    rs_ = fb::ResultSet();
    cursorStmt_ = nullptr;
    columns_.clear();
    rows_.clear();
    pending_.clear();
    editing_ = false;
    current_ = -1;
    eof_ = true;
    bool wasOpen = open_;
    open_ = false;
    if (wasOpen)
        emit reset();
}

void DataSet::close() {
    bool wasOpen = open_;
    closeCursor();
    // userDone is sent only for a dataset that was open, so a second close does not tell the
    // transaction again.
    if (wasOpen)
        tr_.userDone();
}

void DataSet::execSQL() {
    if (sql_.trimmed().isEmpty())
        throw DataError(QStringLiteral("%1: SQL statement is empty").arg(objectName_));
    ensureConnection();
    // Cleared before the run so that a failed prepare leaves executed() throwing rather than
    // pointing at an earlier statement.
    executed_ = nullptr;
    db_.guard([this] {
        fb::Statement& stmt = prepared(parsed_.sql);
        executed_ = &stmt; // a failed run may still have changed rows, and they can be counted
        stmt.execute(tr_.handle(), boundParams(parsed_, nullptr), db_.locale());
    });
}

std::optional<QStringList> DataSet::firstRow(unsigned columnCount) {
    readyForOneRequest();
    const std::optional<std::vector<fb::Cell>> row = db_.guard([&] {
        return fb::Statement::singleRow(db_.attachment(), tr_.handle(), parsed_.sql, columnCount,
                                        boundParams(parsed_, nullptr));
    });
    if (!row)
        return std::nullopt;
    QStringList texts;
    for (const fb::Cell& c : *row)
        texts << (c.isNull ? QString() : c.text);
    return texts;
}

void DataSet::readyForOneRequest() {
    close();
    if (sql_.trimmed().isEmpty())
        throw DataError(QStringLiteral("%1: SQL statement is empty").arg(objectName_));
    ensureConnection();
}

std::optional<QString> DataSet::firstValue() {
    readyForOneRequest();
    try {
        // One request with no cursor; no row gives nullopt.
        const std::optional<fb::Cell> cell = db_.guard([this] {
            return fb::Statement::singleValue(db_.attachment(), tr_.handle(), parsed_.sql,
                                              boundParams(parsed_, nullptr));
        });
        if (!cell)
            return std::nullopt;
        return cell->isNull ? QString() : cell->text;
    } catch (const ConnectionLost&) {
        // ConnectionLost is itself an fb::FbError, so it is rethrown here before the fallback
        // below can take it.
        throw;
    } catch (const fb::FbError& e) {
        // A table or column the database lacks: the cursor would only prepare the statement
        // again to meet the same error.
        if (e.hasCode(isc_dsql_relation_err) || e.hasCode(isc_dsql_field_err))
            throw;
        // Several rows, or a form the one-request path cannot take: the cursor reads it, and
        // raises whatever the statement itself raises.
    }
    // Fallback through the cursor: the first column of the first row, or nullopt when there is
    // none.
    open();
    std::optional<QString> value;
    if (!rows_.empty())
        value = rows_.front().front().isNull ? QString() : rows_.front().front().text;
    close();
    return value;
}

const fb::Statement& DataSet::executed() const {
    if (!executed_)
        throw DataError(QStringLiteral("%1: no statement was executed").arg(objectName_));
    return *executed_;
}

Field DataSet::returnedField(const QString& name) const {
    const fb::Statement& stmt = executed();
    const auto& cols = stmt.columns();
    // Bounded by both sizes, in case the output holds fewer cells than there are columns.
    for (size_t i = 0; i < cols.size() && i < stmt.output().size(); ++i)
        if (cols[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return Field(&stmt.output()[i], name);
    throw DataError(QStringLiteral("%1: Field '%2' not found").arg(objectName_, name));
}

qint64 DataSet::rowsAffected() {
    const fb::Statement& stmt = executed();
    // Counts the last execSQL, even a failed one.
    return db_.guard([&] { return qint64(stmt.affectedRecords()); });
}

bool DataSet::fetchOne() {
    if (!rs_.isOpen())
        return false;
    // false at the end of the cursor; no row is added then.
    if (!db_.guard([this] { return rs_.fetchNext(); }))
        return false;
    rows_.push_back(rs_.row());
    return true;
}

int DataSet::fetchMore(int count) {
    int first = int(rows_.size());
    for (int i = 0; i < count && fetchOne(); ++i) {
    }
    int last = int(rows_.size()) - 1;
    if (last >= first)
        emit rowsAdded(first, last);
    // Returns the number added. With 3 rows loaded and 2 left, fetchMore(5) gives first 3, last 4,
    // signals rows 3 to 4 and returns 2.
    return last - first + 1;
}

void DataSet::fetchAll() {
    while (canFetchMore())
        fetchMore(1024);
}

void DataSet::first() {
    current_ = rows_.empty() ? -1 : 0;
    eof_ = rows_.empty();
    emit currentChanged(current_);
}

void DataSet::next() {
    // Past the loaded rows one more is fetched; at the end eof_ is set and current_ stays on the
    // last row.
    if (current_ + 1 < int(rows_.size()) || fetchMore(1) > 0) {
        ++current_;
        eof_ = false;
        emit currentChanged(current_);
    } else {
        eof_ = true;
    }
}

bool DataSet::isEmpty() {
    return rows_.empty();
}

void DataSet::setCurrentRow(int row) {
    if (row < 0)
        return;
    // Rows are loaded in batches of 256 until the wanted row exists or the cursor ends; a row past
    // the end is ignored.
    while (row >= int(rows_.size()) && fetchMore(256) > 0) {
    }
    if (row >= int(rows_.size()) || row == current_)
        return;
    current_ = row;
    eof_ = false;
    emit currentChanged(current_);
}

int DataSet::fieldIndex(const QString& name) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QStringList DataSet::fieldNames() const {
    QStringList out;
    for (const auto& c : columns_)
        out << c.name;
    return out;
}

Field DataSet::fieldByName(const QString& name) const {
    int idx = fieldIndex(name);
    if (idx < 0)
        throw DataError(QStringLiteral("%1: Field '%2' not found").arg(objectName_, name));
    // With no current row the field has no cell.
    if (current_ < 0 || current_ >= int(rows_.size()))
        return Field(nullptr, name);
    return Field(&rows_[size_t(current_)][size_t(idx)], name);
}

void DataSet::append() {
    if (!open_)
        throw DataError(QStringLiteral("%1: Cannot perform this operation on a closed dataset")
                            .arg(objectName_));
    if (editing_)
        post();
    // Every row is loaded first so that the new row stays last.
    fetchAll();
    // One empty cell per column.
    rows_.emplace_back(columns_.size());
    current_ = int(rows_.size()) - 1;
    editing_ = true;
    eof_ = false;
    emit rowsAdded(current_, current_);
    emit currentChanged(current_);
}

void DataSet::setFieldValue(const QString& name, const std::optional<QString>& value) {
    if (!editing_)
        throw DataError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(objectName_));
    int idx = fieldIndex(name);
    if (idx < 0)
        throw DataError(QStringLiteral("%1: Field '%2' not found").arg(objectName_, name));
    fb::Cell& c = rows_[size_t(current_)][size_t(idx)];
    // nullopt makes the cell null.
    c.isNull = !value.has_value();
    c.text = value.value_or(QString());
    c.native = value ? QVariant(*value) : QVariant();
}

qint64 DataSet::nextGeneratorValue() {
    ensureConnection();
    // Each call takes one new value, gen_id stepping the generator by 1.
    return db_.guard([this] {
        // The generator name is fixed by the program, never taken from input.
        fb::Statement stmt = fb::Statement::prepare(
            db_.attachment(), tr_.handle(),
            QStringLiteral("select gen_id(%1, 1) from rdb$database").arg(generator_));
        fb::ResultSet rs = stmt.openCursor(tr_.handle());
        if (!rs.fetchNext())
            throw DataError(
                QStringLiteral("%1: generator %2 gave no value").arg(objectName_, generator_));
        qint64 v = rs.row()[0].native.toLongLong();
        rs.close();
        return v;
    });
}

void DataSet::post() {
    if (!editing_)
        return;
    auto& row = rows_[size_t(current_)];
    if (!generatorField_.isEmpty()) {
        int idx = fieldIndex(generatorField_);
        // The key is drawn only when the field is still null, so a value set by the caller is
        // kept.
        if (idx >= 0 && row[size_t(idx)].isNull) {
            qint64 key = nextGeneratorValue();
            row[size_t(idx)] =
                fb::Cell{false, QString::number(key), QVariant(key), fb::Decimal{key, 0}};
        }
    }
    // Cached: queued for applyUpdates; otherwise inserted now with insertSql_.
    if (cached_) {
        pending_.push_back({Pending::Insert, row});
    } else {
        writeRow(insertSql_, row);
    }
    editing_ = false;
}

void DataSet::deleteCurrent() {
    if (!open_)
        throw DataError(QStringLiteral("%1: Cannot perform this operation on a closed dataset")
                            .arg(objectName_));
    if (rows_.empty() || current_ < 0)
        throw DataError(QStringLiteral("%1: Cannot perform this operation on an empty dataset")
                            .arg(objectName_));
    auto row = rows_[size_t(current_)];
    if (editing_) {
        // A row still being appended was never written, so the server has nothing to delete.
        editing_ = false; // an unposted row just goes away
    } else if (cached_) {
        pending_.push_back({Pending::Delete, row});
    } else {
        writeRow(deleteSql_, row);
    }
    int removed = current_;
    rows_.erase(rows_.begin() + current_);
    // The current row moves to the new last row, or -1 when none are left.
    if (current_ >= int(rows_.size()))
        current_ = int(rows_.size()) - 1;
    eof_ = rows_.empty();
    emit rowRemoved(removed);
    emit currentChanged(current_);
}

void DataSet::applyUpdates() {
    if (editing_)
        post();
    if (pending_.empty())
        return;
    // The front entry is erased only after its write succeeds, so a failure leaves it and the rest
    // queued for the next applyUpdates.
    while (!pending_.empty()) {
        const Pending& p = pending_.front();
        writeRow(p.kind == Pending::Insert ? insertSql_ : deleteSql_, p.row);
        pending_.erase(pending_.begin());
    }
}

void DataSet::writeRow(const ParsedSql& statement, const std::vector<fb::Cell>& row) {
    ensureConnection();
    // Parameters are bound from the row's cells, not from setParam values.
    db_.guard([&] { prepared(statement.sql).execute(tr_.handle(), boundParams(statement, &row)); });
}

} // namespace data
