/*
 * These are the single-choice combo and drop-down tree editors. Each owns an in-memory list table
 * and a data source over it. SetValues loads the table from the source text through LoadListSource
 * and records the key field's type and whether it is a real. GetValue turns the control's key back
 * into that type through KeyAsType, and GetExpression writes field = exact text from it. Defaults
 * are found among the loaded rows by their code text with trailing blanks removed. SetValues
 * therefore has to run before SetDefaultValue for a default to find its row.
 */
#include "params/SelectParams.h"

#include <QLabel>

#include "dac/ZULMemTable.h"
#include "params/ListSources.h"
#include "params/ParamLayout.h"
#include "params/ZULDBLookupComboBoxEx.h"
#include "params/ZULDBLookupTreeEx.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/data/DataSource.h"
#include "rtl/data/KeyText.h"

namespace imp {
namespace {

// The two loads differ only in the first flag. The tree's table is then read through ID and
// PARENT_ID.
const TListLoad kSingleLoad{false, false, true};
const TListLoad kTreeLoad{true, false, true};

// A code or default as the list compares it: a char(n) value's padding is no part of it.
std::string CodeText(const Variant& value) {
  std::string text = VarToStr(value);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A real key compares in SQL as the double of its real: the real 0.3 is no 0.3 as a double,
// but is 0.30000001192092896.
std::string ExpressionOf(const std::string& field, const Variant& value, bool real) {
  // An empty key, Null included, gives no expression.
  if (VarToStr(value).empty()) return {};
  if (real)
    return field + " = " +
           ExactText(Variant(static_cast<double>(static_cast<float>(value.AsDouble()))));
  return field + " = " + ExactText(value);
}

}  // namespace

Variant KeyAsType(const Variant& key, TFieldType type) {
  // Null stays Null. Every other key is read again from its text.
  if (key.IsNull()) return Variant::Null();
  const std::string text = VarToStr(key);
  switch (type) {
    case ftSmallint:
    case ftInteger: return Variant(StrToInt(text));
    // A float key holds every digit of its double, with '.' (KeyText).
    case ftFloat: return Variant(StrToFloat(text, PointFormatSettings()));
    case ftLargeint: return Variant(StrToInt64(text));
    // The key's text is the field's own text of the date or time, which reads back as one;
    // a fraction of a second is kept in KeyText's own form.
    case ftDate: return Variant::FromDate(StrToDate(text));
    case ftTime:
    case ftDateTime: return TimeKeyValue(text, type);
    // Exact decimals with all their digits (no double between).
    case ftBCD:
    case ftFMTBcd: return key.IsDecimal() ? key : Variant::FromDecimalText(text);
    // Any other field type, strings included, stays text.
    default: return Variant(text);
  }
}

TDACParamSingle::TDACParamSingle(QWidget* owner)
    : TBaseParam(owner),
      FMemData(std::make_unique<TZULMemTable>()),
      FLookupDataSource(std::make_unique<TDataSource>()) {
  TBaseParam::SetWidth(100);
  TBaseParam::SetHeight(40);
  // The table is opened before the data source and the combo are bound to it.
  OpenListTable(*FMemData, kSingleLoad);
  FLookupDataSource->SetDataSet(FMemData.get());
  FComboBox = new TZULDBLookupComboBoxEx(FPanel);
  FComboBox->setObjectName("ComboBox");
  PlaceControl(FComboBox, 5, FLabel->y() + FLabel->height() + 5, FPanel->width() - 9,
               static_cast<QWidget*>(FComboBox.data())->sizeHint().height(), kAnchorsTopSides);
  FComboBox->SetListSource(FLookupDataSource.get());
  WatchExit(FComboBox);
  // The combo's OnClick reports the choice as a change.
  FComboBox->OnClick = [this](TDBLookupComboBox*) { Guarded([this] { ControlChange(); }); };
  // The rows show TEXT, while the key read back is CODE.
  FComboBox->SetGridFields("TEXT");
  FComboBox->SetKeyField("CODE");
  FComboBox->SetListField("TEXT");
  FComponent = FComboBox;
  KeepControlInside(FComboBox);
}

TDACParamSingle::~TDACParamSingle() {
  // The combo is deleted first, while the data source and table it lists still exist.
  delete FComboBox.data();
  FLookupDataSource.reset();
  FMemData.reset();
}

QWidget* TDACParamSingle::Parent() const { return FPanel ? FPanel->parentWidget() : nullptr; }

void TDACParamSingle::SetParent(QWidget* parent) {
  FParent = parent;
  FPanel->setParent(parent);
  FComboBox->setParent(FPanel);
  FPanel->setVisible(FVisible);
}

void TDACParamSingle::SetCaption(const std::string& value) {
  TBaseParam::SetCaption(value);
  FComboBox->SetGridCaptions(QStringList{QString::fromStdString(value)});
}

void TDACParamSingle::SetValues(const Variant& value) {
  TBaseParam::SetValues(value);
  const TListKeyType key = LoadListSource(*this, VarToStr(value), *FMemData, kSingleLoad);
  FFieldType = key.type;
  FRealKey = key.real;
  // An empty list leaves the combo's previous key in place.
  if (FMemData->IsEmpty()) return;
  FMemData->First();
  FComboBox->SetKeyValue(FMemData->FieldByName("CODE")->Value());
  // The first row becomes the selection. The drop-down height is set only when there is more than
  // one row.
  if (FMemData->RecordCount() > 1) FComboBox->SetDropDownHeight(200);
}

void TDACParamSingle::SetDefaultValue(const Variant& value) {
  TBaseParam::SetDefaultValue(value);
  // A default given as SQL is its query's first value, as for the other kinds, in the text
  // the keys have.
  const std::string code = CodeText(QueryKey(value));
  // This is a linear scan of the loaded rows. With no match, the combo keeps the first-row key
  // from SetValues. The cursor is left on the match or at the end.
  for (FMemData->First(); !FMemData->Eof(); FMemData->Next()) {
    if (CodeText(FMemData->FieldByName("CODE")->Value()) == code) {
      FComboBox->SetKeyValue(FMemData->FieldByName("CODE")->Value());
      return;
    }
  }
}

void TDACParamSingle::SetHeight(int /*value*/) {
  TBaseParam::SetHeight(FComboBox->y() + FComboBox->height() + 5);
}

void TDACParamSingle::SetEnabled(bool value) {
  TBaseParam::SetEnabled(value);
  FComboBox->setEnabled(value);
}

void TDACParamSingle::SetShowSearch(bool value) {
  TBaseParam::SetShowSearch(value);
  FComboBox->SetShowSearch(value);
}

Variant TDACParamSingle::GetValue() { return KeyAsType(FComboBox->KeyValue(), FFieldType); }

std::string TDACParamSingle::GetTextValues() { return VarToStr(FComboBox->KeyValue()); }

std::string TDACParamSingle::GetExpression() {
  return ExpressionOf(FFieldName, GetValue(), FRealKey);
}

// Reloading from the stored source text also resets the selection to the first row.
void TDACParamSingle::Refresh() { SetValues(FValues); }

void TDACParamSingle::SetFocus() { FComboBox->setFocus(); }

TDACParamDropDownTree::TDACParamDropDownTree(QWidget* owner)
    : TBaseParam(owner),
      FMemData(std::make_unique<TZULMemTable>()),
      FLookupDataSource(std::make_unique<TDataSource>()) {
  TBaseParam::SetWidth(100);
  TBaseParam::SetHeight(40);
  OpenListTable(*FMemData, kTreeLoad);
  FLookupDataSource->SetDataSet(FMemData.get());
  Tree = new TZULDBLookupTreeEx(FPanel);
  Tree->setObjectName("Tree");
  PlaceControl(Tree, 5, FLabel->y() + FLabel->height() + 5, FPanel->width() - 9,
               static_cast<QWidget*>(Tree.data())->sizeHint().height(), kAnchorsTopSides);
  Tree->SetListSource(FLookupDataSource.get());
  WatchExit(Tree);
  Tree->OnClick = [this](TDBLookupComboBox*) { Guarded([this] { ControlChange(); }); };
  // The tree is built from ID and PARENT_ID, and its key is ID rather than CODE as in the single
  // list.
  Tree->SetTreeKeyField("ID");
  Tree->SetTreeParentField("PARENT_ID");
  Tree->SetTreeTextField("TEXT");
  Tree->SetKeyField("ID");
  Tree->SetListField("TEXT");
  FComponent = Tree;
}

TDACParamDropDownTree::~TDACParamDropDownTree() {
  FLookupDataSource.reset();
  delete Tree.data();
  FMemData.reset();
}

QWidget* TDACParamDropDownTree::Parent() const { return FPanel ? FPanel->parentWidget() : nullptr; }

void TDACParamDropDownTree::SetParent(QWidget* parent) {
  FParent = parent;
  FPanel->setParent(parent);
  Tree->setParent(FPanel);
  FPanel->setVisible(FVisible);
}

void TDACParamDropDownTree::SetValues(const Variant& value) {
  TBaseParam::SetValues(value);
  const TListKeyType key = LoadListSource(*this, VarToStr(value), *FMemData, kTreeLoad);
  FFieldType = key.type;
  FRealKey = key.real;
  // The first row in table order without a parent becomes the selection. An empty table, or one
  // with no root, leaves the tree as it was.
  for (FMemData->First(); !FMemData->Eof(); FMemData->Next()) {
    if (FMemData->FieldByName("PARENT_ID")->IsNull()) {
      Tree->SetKeyValue(FMemData->FieldByName("ID")->Value());
      return;
    }
  }
}

void TDACParamDropDownTree::SetDefaultValue(const Variant& value) {
  TBaseParam::SetDefaultValue(value);
  // A default given as SQL is its query's first value; it names its row as the list's ids
  // do, in their text and without a char(n) value's padding.
  Variant given = QueryKey(value);
  // Only string defaults are mapped to a row's id, because an id's own type may differ from the
  // typed text. Example: the default '7 ' matches integer id 7 by its text '7', and the Variant 7
  // is selected.
  if (given.IsString()) {
    const std::string code = CodeText(given);
    for (FMemData->First(); !FMemData->Eof(); FMemData->Next()) {
      const Variant id = FMemData->FieldByName("ID")->Value();
      if (!id.IsClear() && CodeText(id) == code) {
        given = id;
        break;
      }
    }
  }
  // If no row matches, the given value is passed to Select unchanged.
  Tree->Select(given);
}

void TDACParamDropDownTree::SetEnabled(bool value) {
  TBaseParam::SetEnabled(value);
  Tree->setEnabled(value);
}

Variant TDACParamDropDownTree::GetValue() { return KeyAsType(Tree->KeyValue(), FFieldType); }

std::string TDACParamDropDownTree::GetTextValues() { return VarToStr(Tree->KeyValue()); }

std::string TDACParamDropDownTree::GetExpression() {
  return ExpressionOf(FFieldName, GetValue(), FRealKey);
}

void TDACParamDropDownTree::SetFocus() { Tree->setFocus(); }

}  // namespace imp
