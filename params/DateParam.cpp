#include "params/DateParam.h"

#include <QKeyEvent>
#include <QLabel>

#include "params/ParamLayout.h"
#include "params/ZULDateTimePicker.h"
#include "rtl/Clock.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/StrUtils.h"

namespace imp {

std::string PictureOfDateFormat(const std::string& pattern) {
  // The settings write months as m and minutes as n; the picture syntax writes M and m.
  std::string picture;
  for (const char c : pattern) {
    if (c == 'm' || c == 'M')
      picture += 'M';
    else if (c == 'n' || c == 'N')
      picture += 'm';
    else
      picture += c;
  }
  return picture;
}

TDACParamData::TDACParamData(QWidget* owner) : TBaseParam(owner) {
  TBaseParam::SetWidth(100);
  TBaseParam::SetHeight(40);
  FFieldType = ftDate;
  FDateTime = new TZULDateTimePicker(owner);
  FDateTime->setObjectName("DateTime");
  FDateTime->SetShortDateFormat(PictureOfDateFormat(FormatSettings().ShortDateFormat));
  FDateTime->setGeometry(5, FLabel->y() + FLabel->height() + 5, FPanel->width() - 9,
                         FDateTime->sizeHint().height());
  FDateTime->installEventFilter(this);
  WatchExit(FDateTime);
  connect(FDateTime, &QDateTimeEdit::dateTimeChanged, this,
          [this] { Guarded([this] { ControlChange(); }); });
  FComponent = FDateTime;
  KeepControlInside(FDateTime);
}

TDACParamData::~TDACParamData() { delete FDateTime.data(); }

QWidget* TDACParamData::Parent() const { return FPanel ? FPanel->parentWidget() : nullptr; }

void TDACParamData::SetParent(QWidget* parent) {
  FParent = parent;
  FPanel->setParent(parent);
  const QRect r = FDateTime->geometry();
  FDateTime->setParent(FPanel);
  PlaceControl(FDateTime, r.x(), r.y(), FPanel->width() - 9, r.height(), kAnchorsTopSides);
  FDateTime->show();
  FPanel->setVisible(FVisible);
}

void TDACParamData::SetTimeKind(bool time) { FDateTime->SetKind(time ? dtkTime : dtkDate); }

bool TDACParamData::TimeKind() const { return FDateTime->Kind() == dtkTime; }

void TDACParamData::SetValues(const Variant& value) {
  TBaseParam::SetValues(value);
  switch (value.VarType()) {
    case varInteger:
    case varDouble:
    case varFMTBcd:
    case varDate: FDateTime->SetDateTime(value.AsDouble()); break;
    case varString:
    case varUString:
    case varOleStr: FDateTime->SetDateTime(StrToDate(value.AsString())); break;
    default: break;
  }
}

void TDACParamData::SetDefaultValue(const Variant& value) {
  TBaseParam::SetDefaultValue(value);
  try {
    const Variant v = QueryValue(value);
    if (v.IsEmpty() || Trim(VarToStr(v)).empty())
      FDateTime->SetDateTime(Now());
    else if (v.IsString())
      FDateTime->SetDateTime(StrToDate(v.AsString()));
    else
      FDateTime->SetDateTime(v.AsDouble());
  } catch (const EConvertError&) {
    // A default that is no date leaves the picker as it is.
  } catch (const EVariantError&) {
  }
}

void TDACParamData::SetAllowNull(bool value) {
  TBaseParam::SetAllowNull(value);
  FDateTime->SetZeroDateisNull(value);
}

void TDACParamData::SetHeight(int /*value*/) {
  TBaseParam::SetHeight(FDateTime->y() + FDateTime->height() + 5);
}

void TDACParamData::SetEnabled(bool value) {
  TBaseParam::SetEnabled(value);
  FDateTime->setEnabled(value);
}

Variant TDACParamData::GetValue() {
  if (!FDateTime->HoldsDate())
    RaiseForShownText("\"%s\" holds no valid date: '%s'", FDateTime->text().toStdString());
  // A time of day sits on day 0, so only a date answers Null for the zero date.
  if (TimeKind()) return Variant(FDateTime->Time());
  if (Trunc(FDateTime->DateTime()) == 0) return Variant::Null();
  return Variant(FDateTime->Date());
}

std::string TDACParamData::GetTextValues() {
  const TFormatSettings& fs = FormatSettings();
  return FormatDateTime(TimeKind() ? fs.LongTimeFormat : fs.ShortDateFormat, FDateTime->DateTime());
}

std::string TDACParamData::GetExpression() {
  const Variant value = GetValue();
  if (value.IsNull()) return {};
  return FFieldName + " = '" + FormatDateTime("yyyy-mm-dd hh:nn:ss", value.AsDouble()) + "'";
}

void TDACParamData::SetFocus() { FDateTime->setFocus(); }

bool TDACParamData::eventFilter(QObject* watched, QEvent* event) {
  // The event's type first: a picker being destroyed is no longer one, and its pointer may
  // not be taken as one.
  if (event->type() == QEvent::KeyRelease && watched == FDateTime &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && FAllowNull)
    Guarded([this] { FDateTime->SetDateTime(0); });
  return false;
}

}  // namespace imp
