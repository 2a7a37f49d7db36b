/*
 * Presents a data set as a Qt table model by copying it into rows_: each row keeps the record's
 * bookmark, every field's value, and the display text of the shown columns. A data link reloads
 * the copy when the data set opens, closes, changes, changes layout or changes a record. Reload
 * walks the data set from First to Eof, then returns to the former bookmark. Columns come from
 * field_names_ when set, otherwise every field, and captions_ replace labels by position. PostRow
 * edits one record through its bookmark and re-reads only that row, while GotoRow and CurrentRow
 * map rows to the data set's current record.
 */
#include "params/DataSetTableModel.h"

#include <algorithm>

#include "dac/ZULMemTable.h"
#include "rtl/AsciiCase.h"
#include "rtl/data/DataSet.h"
#include "rtl/data/DataSource.h"

namespace imp {

class TDataSetTableModel::TLink : public TDataLink {
 public:
  explicit TLink(TDataSetTableModel* model) : model_(model) {}

 protected:
  void ActiveChanged() override { model_->Reload(); }
  void DataSetChanged() override { model_->Reload(); }
  // Scrolling leaves the copy as it is; only data and layout notices reload.
  void DataSetScrolled(int /*distance*/) override {}
  void LayoutChanged() override { model_->Reload(); }
  void RecordChanged(TField* /*field*/) override { model_->Reload(); }

 private:
  TDataSetTableModel* model_;
};

TDataSetTableModel::TDataSetTableModel(QObject* parent)
    : QAbstractTableModel(parent), link_(std::make_unique<TLink>(this)) {}

TDataSetTableModel::~TDataSetTableModel() = default;

TDataSource* TDataSetTableModel::DataSource() const { return link_->DataSource(); }

void TDataSetTableModel::SetDataSource(TDataSource* source) {
  // Setting the same source again does not reload.
  if (source == link_->DataSource()) return;
  link_->SetDataSource(source);
  Reload();
}

TDataSet* TDataSetTableModel::DataSet() const { return link_->DataSet(); }

void TDataSetTableModel::SetFieldNames(std::vector<std::string> names) {
  field_names_ = std::move(names);
  Reload();
}

void TDataSetTableModel::SetCaptions(QStringList captions) {
  captions_ = std::move(captions);
  Reload();
}

void TDataSetTableModel::LoadColumns() {
  // all_names_ lists every field in field order, matching the index of each row's Values;
  // column_fields_ maps each column to a field index.
  all_names_.clear();
  column_fields_.clear();
  column_labels_.clear();
  TDataSet* const data_set = DataSet();
  if (data_set == nullptr) return;
  for (int i = 0; i < data_set->FieldCount(); ++i)
    all_names_.push_back(data_set->Fields()[i]->FieldName());
  const auto add = [&](int index) {
    const int column = static_cast<int>(column_fields_.size());
    column_fields_.push_back(index);
    // Captions apply by column position; e.g. captions {"Name"} over fields Code and Name shown in
    // full labels column 0 "Name" and column 1 with Name's DisplayLabel.
    column_labels_.push_back(
        column < captions_.size()
            ? captions_[column]
            : QString::fromStdString(data_set->Fields()[index]->DisplayLabel()));
  };
  if (field_names_.empty()) {
    for (int i = 0; i < data_set->FieldCount(); ++i) add(i);
    return;
  }
  for (const std::string& name : field_names_) {
    const TField* field = data_set->FindField(name);
    // Unknown names are skipped, so there can be fewer columns than names.
    if (field != nullptr) add(data_set->Fields().IndexOf(field));
  }
}

void TDataSetTableModel::Reload() {
  // Notices raised while reading or posting would call back into Reload; these flags make those
  // calls do nothing.
  if (loading_ || posting_) return;
  TDataSet* const data_set = DataSet();
  // A record being edited is read when it is posted.
  if (data_set != nullptr && data_set->Active() && data_set->State() != dsBrowse) return;
  loading_ = true;
  // The whole model is reset, so attached views lose their selection and current index.
  beginResetModel();
  rows_.clear();
  try {
    LoadColumns();
    if (data_set != nullptr && data_set->Active()) {
      const TBookmark current = data_set->GetBookmark();
      data_set->DisableControls();
      // Controls are enabled again on both the normal and the failing path before the error is
      // rethrown.
      try {
        for (data_set->First(); !data_set->Eof(); data_set->Next())
          rows_.push_back(CurrentRecord());
        // Goes back to the former record only if its bookmark is still valid.
        if (!current.IsEmpty() && data_set->BookmarkValid(current)) data_set->GotoBookmark(current);
      } catch (...) {
        data_set->EnableControls();
        throw;
      }
      data_set->EnableControls();
    }
  } catch (const std::exception&) {
    // A data set that cannot be read shows what was read of it.
  }
  endResetModel();
  loading_ = false;
}

TDataSetTableModel::TRow TDataSetTableModel::CurrentRecord() const {
  const TDataSet* const data_set = DataSet();
  TRow row;
  // Values holds every field so Value(row, name) works for fields that are not shown; Texts holds
  // only the shown columns.
  row.Bookmark = data_set->GetBookmark();
  for (int i = 0; i < data_set->FieldCount(); ++i)
    row.Values.push_back(data_set->Fields()[i]->Value());
  for (const int index : column_fields_)
    row.Texts.push_back(QString::fromStdString(data_set->Fields()[index]->AsString()));
  return row;
}

void TDataSetTableModel::PostRow(int row, const std::function<void(TDataSet&)>& change) {
  TDataSet* const data_set = DataSet();
  if (data_set == nullptr || row < 0 || row >= static_cast<int>(rows_.size())) return;
  {
    // posting_ keeps the notices from Edit and Post from reloading the whole model; TReset clears
    // it even if change throws.
    posting_ = true;
    struct TReset {
      bool& flag;
      ~TReset() { flag = false; }
    } reset{posting_};
    GotoRow(row);
    data_set->Edit();
    change(*data_set);
    data_set->Post();
  }
  // The row is re-read after Post so it shows the stored values.
  rows_[static_cast<std::size_t>(row)] = CurrentRecord();
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

Variant TDataSetTableModel::Value(int row, int column) const {
  // Out-of-range rows or columns give an empty Variant.
  if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 ||
      column >= static_cast<int>(column_fields_.size()))
    return {};
  return rows_[static_cast<std::size_t>(row)]
      .Values[static_cast<std::size_t>(column_fields_[column])];
}

Variant TDataSetTableModel::Value(int row, const std::string& field_name) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
  // Names are matched case-insensitively over all fields, shown or not.
  for (std::size_t i = 0; i < all_names_.size(); ++i)
    if (AsciiSameText(all_names_[i], field_name))
      return rows_[static_cast<std::size_t>(row)].Values[i];
  return {};
}

int TDataSetTableModel::ColumnOf(const std::string& field_name) const {
  for (std::size_t c = 0; c < column_fields_.size(); ++c)
    if (AsciiSameText(all_names_[static_cast<std::size_t>(column_fields_[c])], field_name))
      return static_cast<int>(c);
  return -1;
}

int TDataSetTableModel::CurrentRow() const {
  TDataSet* const data_set = DataSet();
  if (data_set == nullptr || !data_set->Active()) return -1;
  const TBookmark current = data_set->GetBookmark();
  if (current.IsEmpty()) return -1;
  // A linear search by bookmark; a record missing from the copy gives -1.
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].Bookmark == current) return static_cast<int>(i);
  return -1;
}

void TDataSetTableModel::GotoRow(int row) {
  TDataSet* const data_set = DataSet();
  if (data_set == nullptr || row < 0 || row >= static_cast<int>(rows_.size())) return;
  data_set->GotoBookmark(rows_[static_cast<std::size_t>(row)].Bookmark);
}

int TDataSetTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TDataSetTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(column_fields_.size());
}

QVariant TDataSetTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  const auto row = static_cast<std::size_t>(index.row());
  const auto column = static_cast<std::size_t>(index.column());
  if (row >= rows_.size() || column >= column_fields_.size()) return {};
  return rows_[row].Texts[column];
}

QVariant TDataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // Row headers are 1-based row numbers.
  if (orientation == Qt::Vertical) return section + 1;
  if (section < 0 || section >= static_cast<int>(column_labels_.size())) return {};
  return column_labels_[static_cast<std::size_t>(section)];
}

void TDataSetTableModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= static_cast<int>(column_fields_.size())) return;
  const auto field = static_cast<std::size_t>(column_fields_[static_cast<std::size_t>(column)]);
  emit layoutAboutToBeChanged();
  // Only the copy is sorted; the data set's own order is untouched, and the stable sort keeps rows
  // with equal values in their previous order.
  std::stable_sort(rows_.begin(), rows_.end(), [&](const TRow& a, const TRow& b) {
    const int c = CompareVariants(a.Values[field], b.Values[field], true);
    return order == Qt::AscendingOrder ? c < 0 : c > 0;
  });
  emit layoutChanged();
}

}  // namespace imp
