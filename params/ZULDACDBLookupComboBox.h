#pragma once
// TZULDACDBLookupComboBox: the lookup combo box with a query of its own (copied into an
// in-memory table that becomes the list), an optional edit button and drop button inside
// the control, a contains-search while typing and a refresh on a posted refresh event.
// Owns its query, parameters, in-memory table, data source and buttons; the database and
// the master data source are not owned. Window thread only.
#include <QEvent>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dac/DACComponents.h"
#include "params/DBLookupComboBox.h"

class QToolButton;

namespace imp {

class TDACDatabase;
class TDACQuery;
class TZULMemTable;

// The refresh message as a Qt event: post it to the control with the code as its first
// parameter; the control refreshes when the code equals its RefreshMessage.
class TRefreshMessageEvent : public QEvent {
 public:
  static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 2024);
  explicit TRefreshMessageEvent(int wparam) : QEvent(kType), WParam(wparam) {}
  const int WParam;
};

class TZULDACDBLookupComboBox : public TDBLookupComboBox {
  Q_OBJECT

 public:
  explicit TZULDACDBLookupComboBox(QWidget* parent = nullptr);
  ~TZULDACDBLookupComboBox() override;

  // Reading empties the parameter values (set the SQL first, then the parameters).
  std::string LookupSQL();
  // Copies the text into the query and unlinks the list source.
  void SetLookupSQL(const std::string& sql);
  TDataSource* LookupDataSource() const { return FLookupDataSource; }
  void SetLookupDataSource(TDataSource* value) { FLookupDataSource = value; }
  bool Active() const { return FActivateLookup; }
  void SetActive(bool value);
  bool EditButton() const { return FEditButton; }
  void SetEditButton(bool value);
  const std::string& StringTag() const { return FStringTag; }
  void SetStringTag(const std::string& value) { FStringTag = value; }
  int RefreshMessage() const { return FRefreshMessage; }
  void SetRefreshMessage(int value) { FRefreshMessage = value; }
  std::function<void(TZULDACDBLookupComboBox*)> OnEditClick;

  // The list source's data set when one is set, else the in-memory table.
  TDataSet* LookupData() const;
  TZULMemTable* InternalDataset() const { return FInternalDataset.get(); }
  TDACQuery* IntQuery() const { return IntQuery_.get(); }
  void ActivateLookup(TDACDatabase* database);
  void Refresh();
  void CloseUp(bool accept) override;
  void DropDown() override;
  // The parameter of that name, created as an input parameter of unknown type when missing.
  TDACParam& LookupParam(const std::string& name);
  bool IsDown() const { return IsDown_; }

  QToolButton* EditButtonControl() const { return FButton; }
  QToolButton* DropButtonControl() const { return FDropButton; }

  // The contains-search: the first row whose list fields contain text (a..z case-blind)
  // becomes current; false (and the row unchanged) when none does.
  bool SearchForText(const std::string& text);

 protected:
  void KeyPress(QChar key) override;
  void ProcessSearchKey(QChar key) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;
  // The clock of the search pause, in ms; tests move it.
  virtual std::int64_t TickCount() const;

 private:
  void LayoutButtons();
  void EditButtonClick();
  void DropButtonClick();

  std::unique_ptr<TDACQuery> IntQuery_;
  std::unique_ptr<TDACParams> FParams;
  bool IsDown_ = false;
  std::int64_t SearchTickCount = 0;
  std::unique_ptr<TZULMemTable> FInternalDataset;
  std::unique_ptr<TDataSource> FDataSource;
  TDACDatabase* FDatabase = nullptr;
  bool FActivateLookup = false;
  bool FEditButton = false;
  QToolButton* FButton;
  QToolButton* FDropButton;
  std::string FStringTag;
  int FRefreshMessage = 0;
  TDataSource* FLookupDataSource = nullptr;
};

}  // namespace imp
