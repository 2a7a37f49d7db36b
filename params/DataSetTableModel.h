#pragma once
// TDataSetTableModel: a read-only table model over one of our data sets: one row per record
// the data set shows (filter applied), in record-number order, one column per field (or per
// field of a chosen list). It reads the rows when the data set opens, changes or is filtered
// and keeps them with their bookmarks; the data set is not owned. Window thread only.
#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rtl/data/DataSetTypes.h"

namespace imp {

class TDataSource;
class TField;

class TDataSetTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TDataSetTableModel(QObject* parent = nullptr);
  ~TDataSetTableModel() override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* source);
  TDataSet* DataSet() const;
  // The fields shown, in order; empty shows every field.
  void SetFieldNames(std::vector<std::string> names);
  const std::vector<std::string>& FieldNames() const { return field_names_; }
  // Header texts by column; a missing one shows the field's display label.
  void SetCaptions(QStringList captions);

  // Reads the rows again from the data set.
  void Reload();
  // The stored value of a column's field in a row (Unassigned outside the table).
  Variant Value(int row, int column) const;
  Variant Value(int row, const std::string& field_name) const;
  // The field's column, -1 when the model does not show it.
  int ColumnOf(const std::string& field_name) const;
  // The row of the data set's current record, -1 when there is none.
  int CurrentRow() const;
  // Makes the row's record the data set's current one.
  void GotoRow(int row);
  // Edits the row's record with change and posts it, then reads that row alone again: the
  // other rows, and a view's current row and scroll position, stay as they are.
  void PostRow(int row, const std::function<void(TDataSet&)>& change);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

 private:
  class TLink;
  struct TRow {
    TBookmark Bookmark;
    std::vector<Variant> Values;  // every field, by field index
    std::vector<QString> Texts;   // the shown columns
  };
  void LoadColumns();
  // The data set's current record as a row.
  TRow CurrentRecord() const;

  std::unique_ptr<TLink> link_;
  std::vector<std::string> field_names_;
  QStringList captions_;
  std::vector<std::string> all_names_;  // every field of the data set, by index
  std::vector<int> column_fields_;      // field index of each shown column
  std::vector<QString> column_labels_;
  std::vector<TRow> rows_;
  bool loading_ = false;
  bool posting_ = false;  // a row of ours is posted: the data set's news are that row
};

}  // namespace imp
