/*
 * Shows a data::DataSet in a QTableView and keeps its own row count, which grows only as the
 * dataset reports fetched rows. The dataset's reset, rowsAdded, rowRemoved and currentChanged
 * signals become model resets, inserts, removals and view selections. The view's scrolling asks
 * fetchMore for batches sized to the viewport. fieldIndex_ maps each shown column to a dataset
 * field and is rebuilt on every reset. Widths, row height and current-row syncing need attach.
 */
#include "ui/DataSetModel.h"

#include "data/DataSet.h"

#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include <exception>

DataSetModel::DataSetModel(data::DataSet& ds, std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), ds_(ds), columns_(std::move(columns)) {
    // Done before the signals are connected, so the model starts with the rows already fetched.
    resetFromDataSet();
    connect(&ds_, &data::DataSet::reset, this, [this] {
        beginResetModel();
        resetFromDataSet();
        endResetModel();
        applyWidths();
        // The reset clears the view's selection, so the dataset's current row is selected again.
        if (view_ && ds_.currentRow() >= 0)
            view_->selectRow(ds_.currentRow());
    });
    connect(&ds_, &data::DataSet::rowsAdded, this, [this](int first, int last) {
        // Only rows past rows_ are announced: with rows_ = 50, rowsAdded(40, 60) inserts 50..60
        // and leaves rows_ = 61.
        if (first < rows_) // rows replaced behind our back: start over
            first = rows_;
        if (last < first)
            return;
        beginInsertRows({}, first, last);
        rows_ = last + 1;
        endInsertRows();
    });
    connect(&ds_, &data::DataSet::rowRemoved, this, [this](int row) {
        beginRemoveRows({}, row, row);
        // The count is taken from the dataset rather than decremented, so it matches what remains.
        rows_ = ds_.fetchedCount();
        endRemoveRows();
    });
    connect(&ds_, &data::DataSet::currentChanged, this, [this](int row) {
        // The row check stops a loop with the view's currentRowChanged handler, which sets the
        // dataset's row.
        if (view_ && row >= 0 && view_->currentIndex().row() != row)
            view_->selectRow(row);
    });
}

const QColor& DataSetModel::bandColour() {
    static const QColor c(216, 237, 226);
    return c;
}

void DataSetModel::resetFromDataSet() {
    rows_ = ds_.fetchedCount();
    fieldIndex_.clear();
    if (columns_.empty()) {
        for (int i = 0; i < ds_.fieldNames().size(); ++i)
            fieldIndex_.push_back(i);
    } else {
        // A field the dataset does not map to a valid index gives empty cells in data().
        for (const Column& c : columns_)
            fieldIndex_.push_back(ds_.fieldIndex(c.field));
    }
}

int DataSetModel::fieldOf(int column) const {
    return column >= 0 && column < int(fieldIndex_.size()) ? fieldIndex_[size_t(column)] : -1;
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    // Never more rows than the dataset holds now, even before a pending reset arrives.
    return parent.isValid() ? 0 : qMin(rows_, ds_.fetchedCount());
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return columns_.empty() ? int(fieldIndex_.size()) : int(columns_.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= ds_.fetchedCount())
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        int f = fieldOf(index.column());
        if (f < 0 || !ds_.active())
            return {};
        const auto& c = ds_.cell(index.row(), f);
        return c.isNull ? QString() : c.text;
    }
    case Qt::FontRole:
        // With columns given, columnCount equals columns_.size(), so the index is in range.
        if (!columns_.empty() && columns_[size_t(index.column())].bold) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::BackgroundRole:
        // record numbers count from 1: even records are the odd indexes
        return index.row() % 2 == 1 ? QVariant(bandColour()) : QVariant();
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (o == Qt::Vertical)
        return section + 1;
    if (!columns_.empty())
        return section < int(columns_.size()) ? columns_[size_t(section)].field.toUpper()
                                              : QVariant();
    const QStringList names = ds_.fieldNames();
    return section < names.size() ? names[section] : QVariant();
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && ds_.canFetchMore();
}

void DataSetModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid())
        return;
    // Asked for by the view while it paints or scrolls, where no handler can report a failure:
    // the grid keeps the rows it has, and the next operation on the list meets the error.
    try {
        ds_.fetchMore(fetchBatch());
    } catch (const std::exception&) {
    }
}

int DataSetModel::fetchBatch() const {
    // A screenful and two rows more, so that the grid does not ask again before it is scrolled:
    // a list re-read after every entry reads only what it shows, however long it is.
    if (!view_)
        return 128;
    // qMax(1) keeps a zero row height from dividing by zero.
    const int rowHeight = qMax(1, view_->verticalHeader()->defaultSectionSize());
    // A 400-pixel viewport with 20-pixel rows gives 22 rows; small viewports still fetch at least
    // 16.
    return qMax(16, view_->viewport()->height() / rowHeight + 2);
}

void DataSetModel::attach(QTableView* view) {
    view_ = view;
    view->setModel(this);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->setVisible(false);
    // Row height is the font's height plus 6 pixels, which fetchBatch divides by.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    applyWidths();
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!current.isValid())
                    return;
                try {
                    // The grid's current row becomes the dataset's, so the grid and the dataset
                    // point at the same record.
                    ds_.setCurrentRow(current.row());
                } catch (const std::exception&) {
                    // as in fetchMore: the rows already read stay
                }
            });
}

void DataSetModel::applyWidths() {
    if (!view_)
        return;
    // Columns left at width 0 keep the view's default width.
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].width > 0)
            view_->setColumnWidth(int(i), columns_[i].width);
}
