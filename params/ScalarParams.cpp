/*
 * These are the check box and single-line field editors, built on TBaseParam's panel and label.
 * Each constructor sizes the box and creates its control on the panel, anchored to both sides. It
 * routes the control's change through Guarded into ControlChange and publishes the control as
 * FComponent. SetValues takes a value as given, while SetDefaultValue first passes it through
 * QueryValue. Results come back as a variant, as the shown text, or as an equality expression on
 * FFieldName. The height always follows the control, whatever height is asked for.
 */
#include "params/ScalarParams.h"

#include <QCheckBox>
#include <QLabel>

#include "common/ui/ElidedCaption.h"
#include "params/ParamLayout.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "rtl/data/KeyText.h"

namespace imp {
namespace {

// The empty text (Null included) counts as no value.
bool IsBlankValue(const Variant& value) { return value.IsClear() || VarToStr(value).empty(); }

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TDACParamCheckBox::TDACParamCheckBox(QWidget* owner)
    : TBaseParam(owner), FTrueValue(1), FFalseValue(0) {
  TBaseParam::SetWidth(100);
  TBaseParam::SetHeight(40);
  // The check box carries its own caption. The label therefore drops out of anchoring and is
  // shrunk to zero width.
  FLabel->setProperty("impAnchors", QVariant());
  FLabel->resize(0, FLabel->height());
  FCheckBox = new QCheckBox(FPanel);
  FCheckBox->setObjectName("CheckBox");
  FCheckBox->setTristate(false);
  QFont bold = FCheckBox->font();
  bold.setBold(true);
  FCheckBox->setFont(bold);
  // The check box has a 5-pixel margin on each side and is anchored left and right, so it
  // stretches with the box.
  PlaceControl(FCheckBox, 5, 5, FPanel->width() - 10, FCheckBox->sizeHint().height(),
               kAnchorsTopSides);
  WatchExit(FCheckBox);
  // Qt's clicked fires on user action but not on setChecked. Loading a value therefore does not
  // report a change.
  connect(FCheckBox, &QCheckBox::clicked, this, [this] { Guarded([this] { ControlChange(); }); });
  FComponent = FCheckBox;
}

// data() is null if the panel has already destroyed the check box, and the delete is then a no-op.
TDACParamCheckBox::~TDACParamCheckBox() { delete FCheckBox.data(); }

QWidget* TDACParamCheckBox::Parent() const { return FPanel ? FPanel->parentWidget() : nullptr; }

void TDACParamCheckBox::SetParent(QWidget* parent) {
  FParent = parent;
  FPanel->setParent(parent);
  FCheckBox->setParent(FPanel);
  // setParent hides a widget in Qt, so the panel's visibility is restored from FVisible.
  FPanel->setVisible(FVisible);
}

void TDACParamCheckBox::SetCaption(const std::string& value) {
  FCaption = value;
  SetElidedCaption(FCheckBox, Q(value));
}

void TDACParamCheckBox::SetValues(const Variant& value) {
  TBaseParam::SetValues(value);
  // The value is compared with FTrueValue, not read as a Boolean. With TrueValue 1, a value of 1
  // ticks the box and 2 clears it.
  FCheckBox->setChecked(value == FTrueValue);
}

void TDACParamCheckBox::SetDefaultValue(const Variant& value) {
  TBaseParam::SetDefaultValue(value);
  // Unlike SetValues, the default goes through its query and is read as a Boolean.
  FCheckBox->setChecked(QueryValue(value).AsBoolean());
}

void TDACParamCheckBox::SetHeight(int /*value*/) {
  // The requested height is ignored. With the check box at y 5 and 17 high, the box becomes 27
  // high.
  TBaseParam::SetHeight(FCheckBox->y() + FCheckBox->height() + 5);
}

void TDACParamCheckBox::SetEnabled(bool value) {
  TBaseParam::SetEnabled(value);
  FCheckBox->setEnabled(value);
}

Variant TDACParamCheckBox::GetValue() { return FCheckBox->isChecked() ? FTrueValue : FFalseValue; }

std::string TDACParamCheckBox::GetTextValues() { return FCheckBox->isChecked() ? "TRUE" : "FALSE"; }

std::string TDACParamCheckBox::GetExpression() {
  // The value is inserted unquoted. With the default values and field F, a ticked box gives (F =
  // 1).
  return "(" + FFieldName + " = " + VarToStr(GetValue()) + ")";
}

void TDACParamCheckBox::SetFocus() { FCheckBox->setFocus(); }

TDACParamEdit::TDACParamEdit(QWidget* owner) : TBaseParam(owner) {
  TBaseParam::SetWidth(100);
  TBaseParam::SetHeight(40);
  FBOEdit = new TBOEdit(FPanel);
  FBOEdit->setObjectName("BOEdit");
  // The edit sits 5 pixels under the label, 5 from the left edge and 4 from the right.
  PlaceControl(FBOEdit, 5, FLabel->y() + FLabel->height() + 5, FPanel->width() - 9,
               FBOEdit->sizeHint().height(), kAnchorsTopSides);
  FBOEdit->SetKind(eekNone);
  WatchExit(FBOEdit);
  FBOEdit->OnChange = [this](TBOEdit*) { Guarded([this] { ControlChange(); }); };
  FComponent = FBOEdit;
  KeepControlInside(FBOEdit);
}

TDACParamEdit::~TDACParamEdit() { delete FBOEdit.data(); }

QWidget* TDACParamEdit::Parent() const { return FPanel ? FPanel->parentWidget() : nullptr; }

void TDACParamEdit::SetParent(QWidget* parent) {
  FParent = parent;
  FPanel->setParent(parent);
  FBOEdit->setParent(FPanel);
  FPanel->setVisible(FVisible);
}

void TDACParamEdit::SetDatatype(TKind value) {
  FDatatype = value;
  FBOEdit->SetKind(value);
}

void TDACParamEdit::SetValues(const Variant& value) {
  TBaseParam::SetValues(value);
  // Blank text loads 0 into the numeric kinds rather than leaving the edit empty. Only eekNone
  // shows the text as it is.
  const bool empty = VarToStr(value).empty();
  switch (FBOEdit->Kind()) {
    case eekInteger: FBOEdit->SetValue(empty ? Variant(0) : Variant(value.AsInteger())); break;
    case eekInt64:
      // Int64 values are read from the exact text, so digits beyond a double's precision survive.
      FBOEdit->SetValue(empty ? Variant(0) : Variant(StrToInt64(ExactText(value))));
      break;
    case eekFloat: FBOEdit->SetValue(empty ? Variant(0) : Variant(value.AsDouble())); break;
    case eekNone: FBOEdit->setText(Q(VarToStr(value))); break;
  }
}

void TDACParamEdit::SetDefaultValue(const Variant& value) {
  TBaseParam::SetDefaultValue(value);
  const Variant v = QueryValue(value);
  const bool blank = IsBlankValue(v);
  switch (FBOEdit->Kind()) {
    case eekInteger: FBOEdit->SetValue(blank ? Variant(0) : Variant(v.AsInteger())); break;
    case eekInt64: {
      std::int64_t number = 0;
      // A float's every digit: a float8 code of 16 or 17 digits is a whole number.
      if (!blank && !TryStrToInt64(ExactText(v), number)) number = 0;
      // A blank or unparsable default leaves 0.
      FBOEdit->SetValue(Variant(number));
      break;
    }
    case eekFloat: FBOEdit->SetValue(blank ? Variant(0) : Variant(v.AsDouble())); break;
    case eekNone: FBOEdit->setText(Q(VarToStr(v))); break;
  }
}

void TDACParamEdit::SetHeight(int /*value*/) {
  TBaseParam::SetHeight(FBOEdit->y() + FBOEdit->height() + 5);
}

void TDACParamEdit::SetEnabled(bool value) {
  TBaseParam::SetEnabled(value);
  FBOEdit->setEnabled(value);
}

Variant TDACParamEdit::GetValue() {
  const std::string text = FBOEdit->text().toStdString();
  // Text of only blanks counts as empty and gives Null for every kind.
  if (Trim(text).empty()) return Variant::Null();
  if (FBOEdit->Kind() == eekNone) return Variant(text);
  // A comma for the point, as the edit lets it stand, reads through the edit's own cleaner.
  if (!FBOEdit->HoldsNumber()) RaiseForShownText("\"%s\" holds no valid number: '%s'", text);
  return FBOEdit->Value();
}

std::string TDACParamEdit::GetTextValues() { return FBOEdit->text().toStdString(); }

std::string TDACParamEdit::GetExpression() {
  const std::string text = FBOEdit->text().toStdString();
  // A blank field gives no expression. Otherwise the text goes in as typed, so field F with 12
  // gives (F = 12).
  if (Trim(text).empty()) return {};
  return "(" + FFieldName + " = " + text + ")";
}

void TDACParamEdit::SetFocus() { FBOEdit->setFocus(); }

}  // namespace imp
