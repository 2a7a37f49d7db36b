#pragma once
// The check box and the text or number field editors (the date editor is in DateParam.h).
// Each owns its input control, placed on the editor's box. Window thread only.
#include <QPointer>

#include "params/BOEdit.h"
#include "params/BaseParam.h"

#include <QCheckBox>

namespace imp {

class TDACParamCheckBox : public TBaseParam {
 public:
  explicit TDACParamCheckBox(QWidget* owner);
  ~TDACParamCheckBox() override;

  QWidget* Parent() const override;
  void SetParent(QWidget* parent) override;
  void SetCaption(const std::string& value) override;
  // Ticked exactly when the value equals TrueValue.
  void SetValues(const Variant& value) override;
  // The value (or its SQL result) as a Boolean.
  void SetDefaultValue(const Variant& value) override;
  // Always the check box's bottom + 5.
  void SetHeight(int value) override;
  void SetEnabled(bool value) override;
  Variant GetValue() override;
  std::string GetTextValues() override;
  std::string GetExpression() override;
  void SetFocus() override;

  const Variant& TrueValue() const { return FTrueValue; }
  void SetTrueValue(const Variant& value) { FTrueValue = value; }
  const Variant& FalseValue() const { return FFalseValue; }
  void SetFalseValue(const Variant& value) { FFalseValue = value; }
  QCheckBox* CheckBox() const { return FCheckBox; }

 private:
  QPointer<QCheckBox> FCheckBox;
  Variant FTrueValue;
  Variant FFalseValue;
  QPointer<QWidget> FParent;
};

class TDACParamEdit : public TBaseParam {
 public:
  explicit TDACParamEdit(QWidget* owner);
  ~TDACParamEdit() override;

  QWidget* Parent() const override;
  void SetParent(QWidget* parent) override;
  void SetValues(const Variant& value) override;
  void SetDefaultValue(const Variant& value) override;
  // Always the edit's bottom + 5.
  void SetHeight(int value) override;
  void SetEnabled(bool value) override;
  // Null for a blank text; else the text read by the kind (EConvertError when it is not a
  // number of the kind).
  Variant GetValue() override;
  std::string GetTextValues() override;
  std::string GetExpression() override;
  void SetFocus() override;

  TKind Datatype() const { return FDatatype; }
  void SetDatatype(TKind value);
  TBOEdit* Edit() const { return FBOEdit; }

 private:
  QPointer<TBOEdit> FBOEdit;
  QPointer<QWidget> FParent;
  TKind FDatatype = eekNone;
};

}  // namespace imp
