#pragma once
// TDACParamData: the date or time parameter editor over the date picker. Owns its picker,
// placed on the editor's box. Window thread only.
#include <QPointer>

#include "params/BaseParam.h"
#include "params/ZULDateTimePicker.h"

namespace imp {

class TDACParamData : public TBaseParam {
 public:
  explicit TDACParamData(QWidget* owner);
  ~TDACParamData() override;

  QWidget* Parent() const override;
  void SetParent(QWidget* parent) override;
  // A number or date sets the date; a text is read with the short date format.
  void SetValues(const Variant& value) override;
  // Blank gives the current date and time; conversion errors leave the picker unchanged.
  void SetDefaultValue(const Variant& value) override;
  // Also shows the zero date as an empty date.
  void SetAllowNull(bool value) override;
  void SetHeight(int value) override;
  void SetEnabled(bool value) override;
  // Null for the zero date; else the date (date kind) or the time (time kind).
  Variant GetValue() override;
  std::string GetTextValues() override;
  std::string GetExpression() override;
  TFieldType GetDataType() override { return ftDate; }
  void SetFocus() override;

  // The picker's kind: a time picker for "time", a date picker otherwise.
  void SetTimeKind(bool time);
  bool TimeKind() const;
  TZULDateTimePicker* Picker() const { return FDateTime; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<TZULDateTimePicker> FDateTime;
  QPointer<QWidget> FParent;
};

// A date and time pattern of the format settings in the picker's picture syntax.
std::string PictureOfDateFormat(const std::string& pattern);

}  // namespace imp
