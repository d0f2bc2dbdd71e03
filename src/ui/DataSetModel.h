#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

class QTableView;
namespace data {
class DataSet;
}

// A grid's view of a dataset: rows are fetched from the server only as the grid scrolls to them,
// even rows (1-based) get the station's band colour, and the grid's current row is the
// dataset's current row.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        int width = 0; // 0: the view's default
        bool bold = false;
    };

    // With no columns given, every column of the statement last opened is shown.
    DataSetModel(data::DataSet& ds, std::vector<Column> columns, QObject* parent = nullptr);

    static const QColor& bandColour();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Binds the model to a grid: whole-row selection, read-only, column widths, current row
    // kept in step both ways.
    void attach(QTableView* view);

    data::DataSet& dataSet() const { return ds_; }

private:
    int fieldOf(int column) const;
    int fetchBatch() const;
    void resetFromDataSet();
    void applyWidths();

    data::DataSet& ds_;
    std::vector<Column> columns_;
    std::vector<int> fieldIndex_;
    int rows_ = 0;
    QTableView* view_ = nullptr;
};
