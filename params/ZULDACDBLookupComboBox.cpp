#include "params/ZULDACDBLookupComboBox.h"

#include <QFocusEvent>
#include <QResizeEvent>
#include <QToolButton>
#include <chrono>

#include "common/MessageUi.h"
#include "dac/DACComponentsQuery.h"
#include "dac/DACTransaction.h"
#include "dac/ZULMemTable.h"
#include "rtl/Exception.h"
#include "rtl/SearchFold.h"
#include "rtl/StrUtils.h"
#include "rtl/data/DataSource.h"
#include "script/ZULDACQuery.h"

namespace imp {
namespace {

constexpr int kButtonWidth = 16;
constexpr std::int64_t kSearchPauseMs = 2000;
constexpr int kMaxSearchLength = 32;
constexpr int kManyRows = 10;
constexpr int kManyRowsShown = 20;

// Field names separated by ";" when there is one, else by ",".
std::vector<std::string> SplitFieldNames(const std::string& names) {
  const char separator = names.find(';') != std::string::npos ? ';' : ',';
  std::vector<std::string> result;
  std::size_t start = 0;
  while (start <= names.size()) {
    const std::size_t end = std::min(names.find(separator, start), names.size());
    const std::string name = Trim(std::string_view(names).substr(start, end - start));
    if (!name.empty()) result.push_back(name);
    start = end + 1;
  }
  return result;
}

// Leaves the lookup query without a transaction and closed, whatever happens.
class TQueryTransactionGuard {
 public:
  explicit TQueryTransactionGuard(TDACQuery* query) : query_(query) {}
  ~TQueryTransactionGuard() {
    try {
      query_->Close();
    } catch (...) {
      // Closing a query that failed to open may fail again; nothing is left to release.
    }
    query_->SetTransaction(nullptr);
  }
  TQueryTransactionGuard(const TQueryTransactionGuard&) = delete;
  TQueryTransactionGuard& operator=(const TQueryTransactionGuard&) = delete;

 private:
  TDACQuery* query_;
};

}  // namespace

TZULDACDBLookupComboBox::TZULDACDBLookupComboBox(QWidget* parent)
    : TDBLookupComboBox(parent),
      IntQuery_(std::make_unique<TZULDACQuery>()),
      FParams(std::make_unique<TDACParams>()),
      FInternalDataset(std::make_unique<TZULMemTable>()),
      FDataSource(std::make_unique<TDataSource>()),
      FButton(new QToolButton(this)),
      FDropButton(new QToolButton(this)) {
  setObjectName("ZULDACDBLookupComboBox");
  FDataSource->SetDataSet(FInternalDataset.get());
  FButton->setObjectName("EditButton");
  FButton->setText("...");
  FButton->setFocusPolicy(Qt::NoFocus);
  FButton->hide();
  FDropButton->setObjectName("DropButton");
  FDropButton->setArrowType(Qt::DownArrow);
  FDropButton->setFocusPolicy(Qt::NoFocus);
  FDropButton->hide();
  connect(FButton, &QToolButton::clicked, this, [this] {
    try {
      EditButtonClick();
    } catch (const std::exception& e) {
      ShowCVMessage(TMsgType::mtError, "", "", "", &e);
    }
  });
  connect(FDropButton, &QToolButton::clicked, this, [this] {
    try {
      DropButtonClick();
    } catch (const std::exception& e) {
      ShowCVMessage(TMsgType::mtError, "", "", "", &e);
    }
  });
}

TZULDACDBLookupComboBox::~TZULDACDBLookupComboBox() {
  SetListSource(nullptr);
  FParams.reset();
  IntQuery_.reset();
  FDataSource.reset();
  FInternalDataset.reset();
}

std::string TZULDACDBLookupComboBox::LookupSQL() {
  FParams->Clear();
  return IntQuery_->SQL();
}

void TZULDACDBLookupComboBox::SetLookupSQL(const std::string& sql) {
  IntQuery_->SetSQL(sql);
  SetListSource(nullptr);
}

TDataSet* TZULDACDBLookupComboBox::LookupData() const {
  if (ListSource() != nullptr) return ListSource()->DataSet();
  return FInternalDataset.get();
}

TDACParam& TZULDACDBLookupComboBox::LookupParam(const std::string& name) {
  if (TDACParam* param = FParams->FindParam(name); param != nullptr) return *param;
  return FParams->CreateParam(ftUnknown, name, ptInput);
}

void TZULDACDBLookupComboBox::SetActive(bool value) {
  if (value && !Trim(IntQuery_->SQL()).empty()) {
    auto transaction = std::make_unique<TDACTransaction>();
    TDACDatabase* database = FDatabase;
    if (DataSource() != nullptr) {
      if (auto* query = dynamic_cast<TDACQuery*>(DataSource()->DataSet()); query != nullptr)
        database = query->Database();
    }
    if (database == nullptr) throw EDatabaseError("Database not defined");
    IntQuery_->SetDatabase(database);
    transaction->SetDefaultDatabase(database);
    IntQuery_->SetTransaction(transaction.get());
    {
      TQueryTransactionGuard guard(IntQuery_.get());
      transaction->StartTransaction();
      IntQuery_->SetDataSource(FLookupDataSource);
      IntQuery_->Params().AssignValues(*FParams);
      IntQuery_->Open();
      SetListSource(FDataSource.get());
      FInternalDataset->Close();
      FInternalDataset->CopyStructure(IntQuery_.get());
      FInternalDataset->Open();
      FInternalDataset->LoadFromDataSet(IntQuery_.get(), 0, lmCopy);
      FInternalDataset->First();
    }
    transaction->Commit();
  } else if (value) {
    if (TDataSource* list = ListSource();
        list != nullptr && list->DataSet() != nullptr && list->DataSet()->Active()) {
      SetListSource(nullptr);
      try {
        list->DataSet()->Refresh();
      } catch (...) {
        SetListSource(list);
        throw;
      }
      SetListSource(list);
    }
  } else {
    FInternalDataset->Close();
  }
  FActivateLookup = value;
}

void TZULDACDBLookupComboBox::ActivateLookup(TDACDatabase* database) {
  FDatabase = database;
  SetActive(true);
}

void TZULDACDBLookupComboBox::Refresh() {
  SetActive(false);
  SetActive(true);
}

void TZULDACDBLookupComboBox::CloseUp(bool accept) { TDBLookupComboBox::CloseUp(accept); }

void TZULDACDBLookupComboBox::DropDown() {
  if (TDataSet* list = ListDataSet();
      list != nullptr && list->Active() && list->RecordCount() > kManyRows)
    SetDropDownRows(kManyRowsShown);
  TDBLookupComboBox::DropDown();
  IsDown_ = true;
}

void TZULDACDBLookupComboBox::SetEditButton(bool value) {
  FEditButton = value;
  LayoutButtons();
}

void TZULDACDBLookupComboBox::LayoutButtons() {
  if (!FEditButton) {
    FButton->hide();
    FDropButton->hide();
    return;
  }
  const int h = height() - 4;
  FButton->setGeometry(width() - kButtonWidth - 4, 0, kButtonWidth, h);
  FButton->show();
  FDropButton->setGeometry(width() - kButtonWidth - kButtonWidth - 4, 0, kButtonWidth, h);
  FDropButton->show();
}

void TZULDACDBLookupComboBox::resizeEvent(QResizeEvent* event) {
  TDBLookupComboBox::resizeEvent(event);
  LayoutButtons();
}

void TZULDACDBLookupComboBox::EditButtonClick() {
  setFocus();
  if (OnEditClick && isEnabled() && !TDBLookupComboBox::ReadOnly()) OnEditClick(this);
}

void TZULDACDBLookupComboBox::DropButtonClick() {
  if (TDBLookupComboBox::DropDownWidth() == 0)
    TDBLookupComboBox::SetDropDownWidth(width() - FButton->width());
  if (IsDown_) {
    IsDown_ = false;
    CloseUp(false);
  } else {
    DropDown();
    IsDown_ = true;
  }
}

void TZULDACDBLookupComboBox::KeyPress(QChar key) {
  if (key == ' ') {
    DropDown();
    return;
  }
  TDBLookupComboBox::KeyPress(key);
}

std::int64_t TZULDACDBLookupComboBox::TickCount() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void TZULDACDBLookupComboBox::ProcessSearchKey(QChar key) {
  if (ListSource() == nullptr || ListSource()->DataSet() == nullptr) return;
  if (key == '\b' || key == QChar(27)) {
    SetSearchText({});
    return;
  }
  if (key.unicode() < 32 || !CanModify()) return;
  const std::int64_t now = TickCount();
  if (now - SearchTickCount > kSearchPauseMs) SetSearchText({});
  SearchTickCount = now;
  if (SearchText().size() >= kMaxSearchLength) return;
  const QString text = SearchText() + key;
  try {
    if (SearchForText(text.toStdString())) {
      SelectKeyValue(ListDataSet()->FieldByName(KeyField())->Value());
      SetSearchText(text);
    }
  } catch (const std::exception&) {
    // A failing search keeps what was typed and goes no further.
    SetSearchText(text);
  }
}

bool TZULDACDBLookupComboBox::SearchForText(const std::string& text) {
  TDataSet* const list = ListDataSet();
  if (list == nullptr || !list->Active()) return false;
  const std::string wanted = SearchFold(text);
  std::vector<TField*> fields;
  for (const std::string& name : SplitFieldNames(ListField()))
    if (TField* field = list->FindField(name); field != nullptr) fields.push_back(field);
  const TBookmark saved = list->GetBookmark();
  list->DisableControls();
  try {
    for (list->First(); !list->Eof(); list->Next()) {
      for (const TField* field : fields) {
        if (SearchFold(field->AsString()).find(wanted) != std::string::npos) {
          list->EnableControls();
          return true;
        }
      }
    }
    if (!saved.IsEmpty()) list->GotoBookmark(saved);
  } catch (...) {
    list->EnableControls();
    throw;
  }
  list->EnableControls();
  return false;
}

void TZULDACDBLookupComboBox::focusOutEvent(QFocusEvent* event) {
  TDBLookupComboBox::focusOutEvent(event);
  if (mouseGrabber() == this) releaseMouse();
}

bool TZULDACDBLookupComboBox::event(QEvent* event) {
  if (event->type() == TRefreshMessageEvent::kType) {
    const auto* message = static_cast<TRefreshMessageEvent*>(event);
    if (FRefreshMessage != 0 && FRefreshMessage == message->WParam) {
      try {
        Refresh();
      } catch (const std::exception& e) {
        ShowCVMessage(TMsgType::mtError, "", "", "", &e);
      }
    }
    return true;
  }
  return TDBLookupComboBox::event(event);
}

}  // namespace imp
