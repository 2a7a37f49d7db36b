#pragma once
// TDataSetFilter: filters a data set through its record-filter event so that it shows only
// the rows holding every word (at most four, a..z case-blind) of an edit's text, 200 ms
// after the text last changed. Owns its timer; the data set and the edit are not owned, and
// an edit freed before the filter is let go. Window thread only.
#include <QLineEdit>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "rtl/data/DataSetTypes.h"

class QTimer;

namespace imp {

class TDataSetFilter : public QObject {
  Q_OBJECT

 public:
  explicit TDataSetFilter(QObject* owner = nullptr);
  ~TDataSetFilter() override;

  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* value);
  QLineEdit* FilterEdit() const { return FFilterEdit; }
  // Takes only an existing edit (nullptr is ignored).
  void SetFilterEdit(QLineEdit* value);
  bool Active() const { return FActive; }
  // Turning on needs DataSet and FilterEdit; without them the filter stays off.
  void SetActive(bool value);
  bool SearchIDs() const { return FSearchIDs; }
  void SetSearchIDs(bool value) { FSearchIDs = value; }

  std::function<void(TDataSetFilter*)> AfterFilter;
  std::function<void(TDataSetFilter*)> BeforeFilter;

  // The current search words, upper-cased.
  const std::vector<std::string>& SearchItems() const { return SearchItems_; }
  QTimer* Timer() const { return Timer_; }
  // What the timer fires: filters the data set by the edit's words now.
  void TimerTimer();

 private:
  void Activate();
  void Deactivate();
  void EditChange();
  void FilterRecord(TDataSet* data_set, bool& accept);

  QTimer* Timer_;
  TDataSet* FDataSet = nullptr;
  QPointer<QLineEdit> FFilterEdit;
  TFilterRecordEvent OldOnFilter;
  QMetaObject::Connection change_connection_;  // the filter's change step on the edit
  std::vector<std::string> SearchItems_;
  bool FActive = false;
  bool FSearchIDs = false;
};

}  // namespace imp
