#pragma once
// TBOEdit: a one-line edit for numbers. It filters typed and pasted text so that it stays a
// number of the chosen kind, keeps optional exclusive limits, and can re-read, clean and
// format its text when the focus arrives or leaves. Window thread only.
#include <QLineEdit>
#include <functional>
#include <string>

#include "rtl/Variant.h"

namespace imp {

enum TKind { eekNone, eekInteger, eekFloat, eekInt64 };
enum TValidType { valNone, valMinValue, valMaxValue, valInterval };

class TBOEdit : public QLineEdit {
  Q_OBJECT

 public:
  // Sets the process-wide decimal separator to ".".
  explicit TBOEdit(QWidget* parent = nullptr);

  const std::string& Format() const { return FFormat; }
  void SetFormat(const std::string& value) { FFormat = value; }
  TKind Kind() const { return FKind; }
  void SetKind(TKind value);
  TValidType Valid() const { return FValid; }
  void SetValid(TValidType value);
  double MinValue() const { return FMinValue; }
  void SetMinValue(double value);
  double MaxValue() const { return FMaxValue; }
  void SetMaxValue(double value);
  // Read from the text (0 when it does not read); writing applies the limits and the kind.
  Variant Value() const;
  // Whether Value reads a number of the kind from the text (always for eekNone).
  [[nodiscard]] bool HoldsNumber() const;
  void SetValue(const Variant& value);
  bool FormatOnExit() const { return FFormatOnExit; }
  void SetFormatOnExit(bool value) { FFormatOnExit = value; }
  bool PlaneOnEnter() const { return FPlaneOnEnter; }
  void SetPlaneOnEnter(bool value) { FPlaneOnEnter = value; }
  bool ValidOnExit() const { return FValidOnExit; }
  void SetValidOnExit(bool value) { FValidOnExit = value; }

  // The text as a number of the kind inside the limits (number kinds only).
  void ValidText();
  // The text formatted with Format (floats only); PlaneText with the general format.
  void FormatText();
  void PlaneText();

  // The edit's change notification, after the kind's filtering.
  std::function<void(TBOEdit*)> OnChange;

 protected:
  // Runs on every change of the text, typed, pasted or set.
  virtual void Change();
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  int CheckLimits(double value) const;
  // The number that the text stands for, as the cleaner of the kind reads it.
  double CleanedNumber() const;
  void SetTextAtEnd(const std::string& text);

  TKind FKind = eekNone;
  TValidType FValid = valNone;
  std::string FFormat;
  double FMinValue = 0;
  double FMaxValue = 0;
  Variant FValue = Variant(0);
  bool FValidOnExit = false;
  bool FFormatOnExit = false;
  bool FPlaneOnEnter = false;
  int change_depth_ = 0;          // nesting of Change through the texts it writes
  bool formatted_ = false;        // the formatted text is written as it is, unfiltered
  bool shows_formatted_ = false;  // the text is FValue formatted with Format
};

}  // namespace imp
