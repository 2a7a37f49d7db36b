// TSQLList: the item collection and the run of an item through the multi-statement runner.
#include "export/SQLList.h"

#include "dac/DACDatabase.h"
#include "dac/DACTransaction.h"
#include "rtl/AsciiCase.h"
#include "rtl/Exception.h"
#include "rtl/ResFmt.h"
#include "rtl/StrUtils.h"

namespace imp {

TListItem::TListItem() = default;

std::string TListItem::GetDisplayName() const {
  return Description.empty() ? std::string("TListItem") : Description;
}

TListItem& TListFields::Add() {
  items_.push_back(std::make_unique<TListItem>());
  return *items_.back();
}

TListItem& TListFields::GetItem(int index) const {
  if (index < 0 || index >= Count())
    throw CreateResFmt<EListError>("List index out of bounds (%d)", {index});
  return *items_[static_cast<std::size_t>(index)];
}

TListItem& TListFields::GetItemByName(std::string_view name) const {
  for (const auto& item : items_)
    if (AsciiSameText(item->Name, name)) return *item;
  throw Exception("Item \"" + std::string(name) + "\" not found.");
}

TSQLList::TSQLList(TComponent* owner) : TComponent(owner), DACSQL(new TZULDACSQL(this)) {}

void TSQLList::SetDatabase(TDACDatabase* database) {
  if (FDatabase != nullptr) RemoveFreeNotification(FDatabase);
  FDatabase = database;
  if (FDatabase != nullptr) FreeNotification(FDatabase);
  DACSQL->SetDatabase(database);
}

void TSQLList::SetTransaction(TDACTransaction* transaction) {
  if (FTransaction != nullptr) RemoveFreeNotification(FTransaction);
  FTransaction = transaction;
  if (FTransaction != nullptr) FreeNotification(FTransaction);
  DACSQL->SetTransaction(transaction);
}

void TSQLList::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FDatabase) FDatabase = nullptr;
  if (component == FTransaction) FTransaction = nullptr;
}

void TSQLList::Raise(const TOnExecuteSQL& own, const TOnExecuteSQL& listLevel, int id) {
  if (own) {
    own(*this, *DACSQL, id);
  } else if (listLevel) {
    listLevel(*this, *DACSQL, id);
  }
}

void TSQLList::ExecuteSQL(int id) {
  // A negative index is refused like one past the end.
  if (id < 0 || id >= FSQLList.Count()) throw Exception("Index out of range");
  const TListItem& item = FSQLList.GetItem(id);
  DACSQL->Close();
  DACSQL->SQL().Clear();
  DACSQL->SQL().AddStrings(item.SQL());
  DACSQL->SQLDelimitator = item.SQLSeparator;
  DACSQL->BreakOnException = item.BreakOnException;
  DACSQL->DefaultAction = item.DefaultAction;
  DACSQL->OnSQLException = item.OnException;
  // ':' in a script is text, not a parameter marker.
  DACSQL->ParamCheck = false;
  Raise(item.OnBeforeExecute, OnBeforeSQLExecute, id);
  if (!Trim(DACSQL->SQL().Text()).empty()) DACSQL->ExecQuery();
  Raise(item.OnAfterExecute, OnAfterSQLExecute, id);
}

void TSQLList::Execute(int fromId, int toId) {
  for (int id = fromId; id <= toId; ++id) ExecuteSQL(id);
}

}  // namespace imp
