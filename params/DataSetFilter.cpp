/*
 * Filters a data set by the words typed into a line edit. Activation installs FilterRecord as the
 * data set's OnFilterRecord and connects the edit's textChanged to restart a 200 ms single-shot
 * timer. When the timer fires, TimerTimer splits the text into at most four folded words,
 * refilters and refreshes the data set, and restores the record number. FilterRecord accepts a row
 * only when every word occurs in some searched field. Deactivation puts back the handler saved by
 * SetDataSet, or turns filtering off when there was none, and empties the edit.
 */
#include "params/DataSetFilter.h"

#include <QLineEdit>
#include <QTimer>

#include <exception>

#include "common/MessageUi.h"
#include "rtl/SearchFold.h"
#include "rtl/StrUtils.h"
#include "rtl/StringList.h"
#include "rtl/data/DataSet.h"

namespace imp {
namespace {

constexpr int kFilterDelayMs = 200;
// Words after the fourth are dropped; e.g. "a b c d e" searches for a, b, c and d.
constexpr int kMaxWords = 4;

}  // namespace

// Errors raised while filtering on the timer are shown as messages instead of leaving the slot.
TDataSetFilter::TDataSetFilter(QObject* owner) : QObject(owner), Timer_(new QTimer(this)) {
  setObjectName("Filter");
  Timer_->setObjectName("Timer");
  Timer_->setInterval(kFilterDelayMs);
  Timer_->setSingleShot(true);
  connect(Timer_, &QTimer::timeout, this, [this] {
    try {
      TimerTimer();
    } catch (const std::exception& e) {
      ShowCVMessage(TMsgType::mtError, "", "", "", &e);
    }
  });
}

// Deactivating here means the data set is no longer left with an OnFilterRecord handler that calls
// into this filter after it is destroyed.
TDataSetFilter::~TDataSetFilter() { SetActive(false); }

void TDataSetFilter::SetDataSet(TDataSet* value) {
  if (value == FDataSet) return;
  if (value == nullptr) FDataSet = nullptr;
  if (FActive) SetActive(false);
  FDataSet = value;
  // The data set's handler at assignment time is kept and put back by Deactivate.
  if (FDataSet != nullptr) OldOnFilter = FDataSet->OnFilterRecord;
}

void TDataSetFilter::SetFilterEdit(QLineEdit* value) {
  if (value == nullptr || value == FFilterEdit) return;
  if (FActive) SetActive(false);
  FFilterEdit = value;
}

void TDataSetFilter::SetActive(bool value) {
  if (value == FActive) return;
  if (value) {
    // Without both a data set and an edit this returns before FActive changes, so Active stays
    // false.
    if (FDataSet == nullptr || FFilterEdit == nullptr) return;
    Activate();
  } else {
    Deactivate();
  }
  FActive = value;
}

void TDataSetFilter::Activate() {
  FDataSet->OnFilterRecord = [this](TDataSet* data_set, bool& accept) {
    FilterRecord(data_set, accept);
  };
  // The edit keeps its own change handlers; the filter's change step joins them.
  change_connection_ =
      connect(FFilterEdit.data(), &QLineEdit::textChanged, this, [this] { EditChange(); });
  // Starting the timer at once filters by whatever text the edit already holds.
  Timer_->start();
}

void TDataSetFilter::Deactivate() {
  try {
    Timer_->stop();
    SearchItems_.clear();
    if (FFilterEdit != nullptr) FFilterEdit->clear();
    if (FDataSet != nullptr) {
      if (OldOnFilter) {
        FDataSet->OnFilterRecord = OldOnFilter;
      } else {
        FDataSet->SetFiltered(false);
        FDataSet->OnFilterRecord = nullptr;
      }
    }
  } catch (const std::exception&) {
    // As the component always did: a data set that fails to unfilter stays as it is.
  }
  disconnect(change_connection_);
  // Emptying the edit ran the change step once more; no filtering follows a deactivation.
  Timer_->stop();
}

// Each change restarts the 200 ms wait, so fast typing filters only once, after the pause.
void TDataSetFilter::EditChange() { Timer_->start(); }

void TDataSetFilter::TimerTimer() {
  Timer_->stop();
  if (FDataSet == nullptr || FFilterEdit == nullptr || !FDataSet->Active()) return;
  const std::string text = FFilterEdit->text().toStdString();
  std::string items_text;
  for (const std::string& word : SearchItems_) items_text += word + "\n";
  if (SearchFold(text) == items_text) return;

  TStringList words;
  words.SetDelimiter(' ');
  // The trimmed text is folded by SearchFold, as FilterRecord folds field values, and split at
  // spaces.
  words.SetDelimitedText(SearchFold(Trim(text)));
  while (words.Count() > kMaxWords) words.Delete(words.Count() - 1);
  SearchItems_.clear();
  for (int i = 0; i < words.Count(); ++i) SearchItems_.push_back(words[i]);

  // A failure is held until after AfterFilter, so AfterFilter runs even when BeforeFilter or the
  // refilter throws; the error then reaches the timer handler's message.
  std::exception_ptr failure;
  {
    const TControlsDisabled controls(*FDataSet);
    const int rec_no = FDataSet->RecNo();
    try {
      if (BeforeFilter) BeforeFilter(this);
      if (!SearchItems_.empty()) {
        // Switching filtering off and on makes the data set apply the new words even when it was
        // already filtered.
        FDataSet->SetFiltered(false);
        FDataSet->SetFiltered(true);
      } else {
        FDataSet->SetFiltered(false);
      }
      try {
        FDataSet->Refresh();
        // The former record number is restored when positive; once rows are filtered out, that
        // number can point to a different record.
        if (rec_no > 0) FDataSet->SetRecNo(rec_no);
      } catch (const std::exception&) {
        // Refreshing and going back to the row are a courtesy; the filter holds anyway.
      }
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (AfterFilter) AfterFilter(this);
  if (failure) std::rethrow_exception(failure);
}

void TDataSetFilter::FilterRecord(TDataSet* data_set, bool& accept) {
  const std::size_t n = SearchItems_.size();
  // With no words, accept keeps the value the data set passed in.
  if (n == 0) return;
  std::vector<bool> found(n, false);
  std::size_t found_count = 0;
  for (int i = 0; i < data_set->FieldCount(); ++i) {
    const TField* field = data_set->Fields()[i];
    // Unless SearchIDs is set, hidden fields and 64-bit integer fields are not searched.
    if (!FSearchIDs && (!field->Visible || field->DataType() == ftLargeint)) continue;
    const std::string value = SearchFold(field->AsString());
    for (std::size_t w = 0; w < n; ++w) {
      // Each word needs a match in some field, not all in the same one; e.g. the words "12" and
      // "7" accept a row whose fields hold "512" and "70".
      if (found[w] || value.find(SearchItems_[w]) == std::string::npos) continue;
      found[w] = true;
      // Stops at the first field that completes the set of words.
      if (++found_count == n) {
        accept = true;
        return;
      }
    }
  }
  accept = false;
}

}  // namespace imp
