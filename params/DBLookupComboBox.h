#pragma once
// TDBLookupComboBox: the data-aware lookup combo box that the lookup controls build on. It
// shows the list field of the list data set's row whose key field holds KeyValue, keeps that
// key in the data field of the edited record (DataSource, DataField), drops down a list of
// the rows and searches the list while the user types. Links are not owned. Window thread only.
#include <QFrame>
#include <functional>
#include <memory>
#include <string>

#include "rtl/Variant.h"

class QTableView;

namespace imp {

class TDataSet;
class TDataSource;
class TDataSetTableModel;
class TField;

class TDBLookupComboBox : public QFrame {
  Q_OBJECT

 public:
  explicit TDBLookupComboBox(QWidget* parent = nullptr);
  ~TDBLookupComboBox() override;

  // The edited record and its field that takes the key.
  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* value);
  const std::string& DataField() const { return data_field_; }
  void SetDataField(const std::string& value);
  // The data field while the data source's data set is open, else nullptr.
  TField* Field() const;
  // The data source's data set when it can be modified, in edit (append when it is empty)
  // if it was browsing; nullptr when there is none or it cannot be modified.
  TDataSet* EditDataSet() const;
  // The rows to choose from.
  TDataSource* ListSource() const;
  void SetListSource(TDataSource* value);
  TDataSet* ListDataSet() const;
  const std::string& KeyField() const { return key_field_; }
  void SetKeyField(const std::string& value);
  // Field names separated by ";" (or "," when there is no ";"); the first is shown.
  const std::string& ListField() const { return list_field_; }
  void SetListField(const std::string& value);
  // Whether the list source has an open data set with the key field.
  bool ListActive() const;

  Variant KeyValue() const { return key_value_; }
  void SetKeyValue(const Variant& value);
  // The shown text: the list field of the key's row.
  QString Text() const { return text_; }

  int DropDownRows() const { return drop_down_rows_; }
  void SetDropDownRows(int value) { drop_down_rows_ = value; }
  int DropDownWidth() const { return drop_down_width_; }
  void SetDropDownWidth(int value) { drop_down_width_ = value; }
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool value);
  bool ListVisible() const { return list_visible_; }

  virtual void DropDown();
  virtual void CloseUp(bool accept);
  // The key becomes value: in the data field when there is one (editing its record), else
  // in KeyValue; then OnClick.
  void SelectKeyValue(const Variant& value);
  // The list is active, the control not read-only, and the data field (if any) can change.
  bool CanModify() const;
  // The text typed since the last pause (the search text).
  const QString& SearchText() const { return search_text_; }

  std::function<void(TDBLookupComboBox*)> OnClick;
  std::function<void(TDBLookupComboBox*)> OnDropDown;
  std::function<void(TDBLookupComboBox*)> OnCloseUp;

 protected:
  // Key handling in the platform's order: KeyDown for every key, KeyPress for characters.
  virtual void KeyDown(int key, Qt::KeyboardModifiers modifiers);
  virtual void KeyPress(QChar key);
  // The search step for one typed character: prefix search of the list field.
  virtual void ProcessSearchKey(QChar key);
  void SetSearchText(const QString& value) { search_text_ = value; }
  // The key and text again from the data field or the list.
  void UpdateText();

  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class TFieldLink;
  class TListLink;
  void ListChosen(int row);

  std::unique_ptr<TFieldLink> data_link_;
  std::unique_ptr<TListLink> list_link_;
  std::string data_field_;
  std::string key_field_;
  std::string list_field_;
  Variant key_value_ = Variant::Null();
  QString text_;
  Variant text_key_ = Variant::Null();  // the key that text_ was looked up for
  QString search_text_;
  std::int64_t search_tick_ = 0;  // ms of the last search key (steady clock)
  int drop_down_rows_ = 7;
  int drop_down_width_ = 0;
  bool read_only_ = false;
  bool list_visible_ = false;
  QFrame* list_popup_ = nullptr;  // the platform's own drop-down list
  QTableView* list_view_ = nullptr;
  TDataSetTableModel* list_model_ = nullptr;
};

}  // namespace imp
