/*
 * Prepares statements and runs them with parameters. prepare asks for the statement type and
 * describes the input and output messages as Column lists. buildInput turns each parameter into a
 * Wire, builds an input layout that matches, and fills a buffer by it. execute runs a prepared
 * statement once and decodes its single row. singleRow and singleValue run unprepared SQL whose
 * values come back as UTF-8 text. openCursor gives a ResultSet the columns, buffer and locale that
 * fetchNext decodes row by row, while outMeta_ and outLength_ stay with the Statement for execute
 * and openCursor to lay out output by.
 */
#include "data/fb/Statement.h"

#include "data/fb/Attachment.h"
#include "data/fb/FbApi.h"
#include "data/fb/FbError.h"
#include "data/fb/ParamBinding.h"
#include "data/fb/Transaction.h"
#include "data/fb/ValueText.h"

#include <cstring>
#include <ibase.h>
#include <optional>

namespace fb {

namespace {
constexpr unsigned kUtf8 = 4;
} // namespace

namespace {

// Every field of a message, as its metadata describes it.
std::vector<Column> describe(Status& st, Firebird::IMessageMetadata* meta) {
    std::vector<Column> fields;
    const unsigned n = meta->getCount(st.get());
    for (unsigned i = 0; i < n; ++i) {
        Column c;
        c.name = QString::fromUtf8(meta->getAlias(st.get(), i));
        // In Firebird types the low bit marks a nullable field; clearing it lets checks compare
        // with the plain SQL_ constants (SQL_LONG + 1 becomes SQL_LONG).
        c.type = meta->getType(st.get(), i) & ~1u;
        c.subType = meta->getSubType(st.get(), i);
        c.scale = meta->getScale(st.get(), i);
        c.charset = meta->getCharSet(st.get(), i);
        c.length = meta->getLength(st.get(), i);
        c.offset = meta->getOffset(st.get(), i);
        c.nullOffset = meta->getNullOffset(st.get(), i);
        fields.push_back(c);
    }
    st.check();
    return fields;
}

} // namespace

Statement Statement::prepare(const Attachment& att, const Transaction& tra, const QString& sql) {
    Status st;
    Statement s;
    QByteArray text = sql.toUtf8();
    // PREPARE_PREFETCH_METADATA asks for the statement's type and message descriptions along with
    // the prepare itself.
    s.stmt_ = decltype(s.stmt_)(
        att.get()->prepare(st.get(), tra.get(), unsigned(text.size()), text.constData(), 3,
                           Firebird::IStatement::PREPARE_PREFETCH_METADATA));
    st.check();
    s.type_ = s.stmt_->getType(st.get());
    st.check();
    // The input metadata is needed only while the parameters are described; outMeta_ is kept
    // because every execute and openCursor lays its output out by it.
    const Metadata in(s.stmt_->getInputMetadata(st.get()));
    st.check();
    s.inputs_ = describe(st, in.get());
    s.outMeta_ = Metadata(s.stmt_->getOutputMetadata(st.get()));
    st.check();
    s.outLength_ = s.outMeta_->getMessageLength(st.get());
    s.columns_ = describe(st, s.outMeta_.get());
    return s;
}

void Statement::release() {
    // Both handles are let go without asking the server to free anything, the metadata first.
    outMeta_.release();
    stmt_.release();
}

bool Statement::isSelect() const {
    return type_ == isc_info_sql_stmt_select || type_ == isc_info_sql_stmt_select_for_upd;
}

namespace {

// The message layout of `wires`; the caller owns (and checks) what comes back.
Firebird::IMessageMetadata* inputLayout(Status& st, const std::vector<Wire>& wires) {
    const auto count = unsigned(wires.size());
    Firebird::IMetadataBuilder* b = master()->getMetadataBuilder(st.get(), count);
    st.check();
    for (unsigned i = 0; i < count; ++i) {
        const Wire& w = wires[i];
        // Adding 1 makes every field nullable, so any parameter can carry a NULL flag.
        b->setType(st.get(), i, w.type + 1);
        if (w.type == SQL_VARYING) {
            // A VARYING field is exactly as long as its UTF-8 bytes, with a minimum of 1: "abc"
            // gets length 3, and "" gets length 1 and is sent with a length prefix of 0.
            b->setLength(st.get(), i, unsigned(qMax<qsizetype>(w.text.size(), 1)));
            b->setCharSet(st.get(), i, kUtf8);
        } else {
            // Integers and doubles both take 8 bytes. The scale places the decimal point of an
            // SQL_INT64, so 12.34 travels as 1234 with scale -2.
            b->setLength(st.get(), i, 8);
            b->setScale(st.get(), i, w.scale);
        }
    }
    Firebird::IMessageMetadata* meta = b->getMetadata(st.get());
    // The builder is released once the layout has been taken; the status is left for the caller to
    // check.
    b->release();
    return meta;
}

void writeWire(const Wire& w, unsigned char* data) {
    if (w.type == SQL_INT64) {
        std::memcpy(data, &w.integer, sizeof w.integer);
    } else if (w.type == SQL_DOUBLE) {
        std::memcpy(data, &w.floating, sizeof w.floating);
    } else {
        // A VARYING value is a 16-bit length in native byte order, followed by its bytes. The
        // length always fits, because asText refuses texts over 65535 bytes.
        auto len = static_cast<unsigned short>(w.text.size());
        std::memcpy(data, &len, sizeof len);
        std::memcpy(data + sizeof len, w.text.constData(), size_t(w.text.size()));
    }
}

// Every value and NULL flag of `wires` into `buffer`, laid out as `meta` says.
void writeWires(Status& st, Firebird::IMessageMetadata* meta, std::vector<unsigned char>& buffer,
                const std::vector<Wire>& wires) {
    for (unsigned i = 0; i < unsigned(wires.size()); ++i) {
        const Wire& w = wires[i];
        unsigned char* base = buffer.data();
        // Offsets come from the layout, so the buffer must have been sized by that same metadata.
        auto* nullInd = reinterpret_cast<short*>(base + meta->getNullOffset(st.get(), i));
        unsigned char* data = base + meta->getOffset(st.get(), i);
        if (w.null) {
            *nullInd = -1;
            continue;
        }
        *nullInd = 0;
        writeWire(w, data);
    }
}

} // namespace

void Statement::buildInput(Input& in, const Params& params, const std::vector<Column>* targets) {
    // With targets (a prepared statement) the count must equal the statement's inputs. Without
    // them, the given parameters set the count, so the mismatch error can arise only for prepared
    // statements.
    const size_t count = targets ? targets->size() : params.size();
    if (params.size() != count)
        throw FbError(QStringLiteral("Statement expects %1 parameter(s), %2 given")
                          .arg(count)
                          .arg(params.size()),
                      {});
    // With no parameters, in keeps an empty buffer, and callers pass a null message pointer for
    // it.
    if (count == 0)
        return;
    std::vector<Wire> wires;
    for (unsigned i = 0; i < count; ++i)
        wires.push_back(wireFor(params[i], targets ? &(*targets)[i] : nullptr, i));
    Status st;
    in.meta = Metadata(inputLayout(st, wires));
    st.check();
    // The buffer is zeroed to the full message length before the values go in.
    in.buffer.assign(in.meta->getMessageLength(st.get()), 0);
    writeWires(st, in.meta.get(), in.buffer, wires);
    st.check();
}

void Statement::execute(const Transaction& tra, const Params& params, const QLocale& cells) {
    Input in;
    buildInput(in, params, &inputs_);
    Status st;
    std::vector<unsigned char> out(outLength_);
    // A select-like statement run this way is a singleton: the server sends its one row with the
    // answer (a second row fails as "multiple rows"), and no row leaves the buffer untouched, so
    // every value starts as NULL.
    for (const Column& c : columns_)
        *reinterpret_cast<short*>(out.data() + c.nullOffset) = -1;
    output_.clear();
    // With no output columns, a null layout and buffer tell the server that no row is expected
    // back.
    stmt_->execute(
        st.get(), tra.get(), in.meta.get(), in.buffer.empty() ? nullptr : in.buffer.data(),
        columns_.empty() ? nullptr : outMeta_.get(), columns_.empty() ? nullptr : out.data());
    try {
        st.check();
    } catch (const FbError& e) {
        // a singleton that found no row: its values stay NULL
        if (!isSelect() || !e.hasCode(isc_stream_eof))
            throw;
    }
    // Cells are decoded from the buffer with the caller's locale, in column order.
    for (const Column& c : columns_)
        output_.push_back(decodeCell(c, out.data(), cells));
}

std::optional<Cell> Statement::singleValue(const Attachment& att, const Transaction& tra,
                                           const QString& sql, const Params& params) {
    // Runs as a one-column text row: no row gives nullopt, otherwise the single cell is returned.
    std::optional<std::vector<Cell>> row = singleRow(att, tra, sql, 1, params);
    if (!row)
        return std::nullopt;
    return std::move(row->front());
}

namespace {

// Long enough for any text column in UTF-8.
constexpr unsigned kValueBytes = 32000;

// A message of `columnCount` text columns; the caller owns (and checks) what comes back.
Firebird::IMessageMetadata* textRowLayout(Status& st, unsigned columnCount) {
    Firebird::IMetadataBuilder* b = master()->getMetadataBuilder(st.get(), columnCount);
    st.check();
    for (unsigned i = 0; i < columnCount; ++i) {
        b->setType(st.get(), i, SQL_VARYING + 1);
        b->setLength(st.get(), i, kValueBytes);
        b->setCharSet(st.get(), i, kUtf8);
    }
    Firebird::IMessageMetadata* meta = b->getMetadata(st.get());
    b->release();
    return meta;
}

std::vector<Column> textColumns(Status& st, Firebird::IMessageMetadata* meta,
                                unsigned columnCount) {
    std::vector<Column> columns(columnCount);
    for (unsigned i = 0; i < columnCount; ++i) {
        Column& c = columns[i];
        c.type = SQL_VARYING;
        c.charset = kUtf8;
        c.length = kValueBytes;
        c.offset = meta->getOffset(st.get(), i);
        c.nullOffset = meta->getNullOffset(st.get(), i);
    }
    return columns;
}

} // namespace

std::optional<std::vector<Cell>> Statement::singleRow(const Attachment& att, const Transaction& tra,
                                                      const QString& sql, unsigned columnCount,
                                                      const Params& params) {
    Input in;
    buildInput(in, params, nullptr);
    Status st;
    // Every output column is laid out as UTF-8 VARYING text of kValueBytes, so the server hands
    // back each value as text whatever its own type.
    Metadata outMeta(textRowLayout(st, columnCount));
    st.check();
    const std::vector<Column> columns = textColumns(st, outMeta.get(), columnCount);
    std::vector<unsigned char> out(outMeta->getMessageLength(st.get()), 0);
    // Without a row the message is left as it was: a null indicator that is neither 0 nor -1
    // tells that nothing came back.
    constexpr short kNoRow = 2;
    std::memcpy(out.data() + columns.front().nullOffset, &kNoRow, sizeof kNoRow);
    // Checks the length and offset queries made since the layout was built.
    st.check();
    const QByteArray text = sql.toUtf8();
    // Prepares and executes in one call. Without a prepared statement, buildInput had no targets,
    // so each parameter travels in its own kind.
    att.get()->execute(st.get(), tra.get(), unsigned(text.size()), text.constData(), 3,
                       in.meta.get(), in.buffer.empty() ? nullptr : in.buffer.data(), outMeta.get(),
                       out.data());
    st.check();
    short indicator = 0;
    std::memcpy(&indicator, out.data() + columns.front().nullOffset, sizeof indicator);
    if (indicator == kNoRow)
        return std::nullopt;
    std::vector<Cell> row;
    for (const Column& c : columns)
        // Every value comes as text, so no separator of ours is in it.
        row.push_back(decodeCell(c, out.data(), QLocale::c()));
    return row;
}

quint64 Statement::affectedRecords() const {
    Status st;
    // Counts the records touched by the statement's last execution, as the server reports it.
    const ISC_UINT64 n = stmt_->getAffectedRecords(st.get());
    st.check();
    return quint64(n);
}

ResultSet Statement::openCursor(const Transaction& tra, const Params& params,
                                const QLocale& cells) {
    Input in;
    buildInput(in, params, &inputs_);
    Status st;
    ResultSet rs;
    rs.rs_ = decltype(rs.rs_)(stmt_->openCursor(st.get(), tra.get(), in.meta.get(),
                                                in.buffer.empty() ? nullptr : in.buffer.data(),
                                                outMeta_.get(), 0));
    st.check();
    // The result set gets its own copies of the columns and a buffer of outLength_ bytes, laid out
    // like outMeta_, which openCursor passed as the fetch layout.
    rs.columns_ = columns_;
    rs.buffer_.assign(outLength_, 0);
    rs.locale_ = cells;
    return rs;
}

bool ResultSet::fetchNext() {
    if (!rs_)
        return false;
    Status st;
    int r = rs_->fetchNext(st.get(), buffer_.data());
    st.check();
    // Any result other than RESULT_OK means there are no more rows, so the cursor is closed at
    // once.
    if (r != Firebird::IStatus::RESULT_OK) {
        close();
        return false;
    }
    // row_ is sized to the columns, and its cells are replaced on each fetch.
    row_.resize(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i)
        row_[i] = decodeCell(columns_[i], buffer_.data(), locale_);
    return true;
}

} // namespace fb
