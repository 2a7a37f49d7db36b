#include "params/BaseParam.h"

#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QWidget>

#include "common/MessageUi.h"
#include "common/ui/ElidedCaption.h"
#include "dac/ColumnKeyText.h"
#include "dac/DACComponents.h"
#include "dac/DACTransaction.h"
#include "params/ParamLayout.h"
#include "rtl/Exception.h"
#include "rtl/ResFmt.h"
#include "rtl/StrUtils.h"
#include "rtl/data/Field.h"
#include "rtl/data/KeyText.h"
#include "script/ZULDACQuery.h"

namespace imp {
namespace {

// Calls back when the watched control loses the keyboard focus.
class TExitWatcher : public QObject {
 public:
  TExitWatcher(QObject* parent, std::function<void()> onExit)
      : QObject(parent), on_exit_(std::move(onExit)) {}

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) on_exit_();
    return false;
  }

 private:
  std::function<void()> on_exit_;
};

}  // namespace

TBaseParam::TBaseParam(QWidget* owner)
    : QObject(owner), FUSerParams(std::make_unique<TDACParams>()) {
  FPanel = NewPanel(owner, DarkenedButtonFace(1));
  FPanel->setObjectName("Box");
  FPanel->setAutoFillBackground(true);
  FPanel->lower();
  FFrame = new TFrameShape(FPanel, DarkenedButtonFace(20));
  FLabel = new QLabel(FPanel);
  QFont bold = FLabel->font();
  bold.setBold(true);
  FLabel->setFont(bold);
  PlaceControl(FLabel, 2, 2, FPanel->width() - 4, FLabel->fontMetrics().height(), kAnchorsTopSides);
  FLabel->raise();
}

TBaseParam::~TBaseParam() {
  delete FLabel.data();
  delete FFrame.data();
  delete FPanel.data();
}

void TBaseParam::SetValues(const Variant& value) { FValues = value; }

void TBaseParam::SetDefaultValue(const Variant& value) { FDefaultValue = value; }

void TBaseParam::SetCaption(const std::string& value) {
  FCaption = value;
  if (FLabel) SetElidedCaption(FLabel, QString::fromStdString(value));
}

void TBaseParam::SetAllowNull(bool value) { FAllowNull = value; }

void TBaseParam::SetVisible(bool value) {
  FVisible = value;
  if (FPanel) FPanel->setVisible(value);
  UpdateDecoration();
}

void TBaseParam::SetTransparent(bool value) {
  FTransparent = value;
  if (FPanel) FPanel->setAutoFillBackground(!value);
  UpdateDecoration();
}

void TBaseParam::UpdateDecoration() {
  const bool decorated = FVisible && !FTransparent;
  if (FFrame) FFrame->setVisible(decorated);
  if (FLabel) FLabel->setVisible(decorated);
}

void TBaseParam::KeepControlInside(const QWidget* control) {
  const int needed = control->y() + control->height() + 5;
  if (needed > FHeight) TBaseParam::SetHeight(needed);
}

void TBaseParam::SetShowButtons(bool value) { FShowButtons = value; }

void TBaseParam::SetOnExit(TNotifyEvent value) { FOnExit = std::move(value); }

QWidget* TBaseParam::ComponentParent() const { return FPanel; }

QWidget* TBaseParam::Frame() const { return FFrame; }

void TBaseParam::SetHeight(int value) {
  FHeight = value;
  if (!FPanel) return;
  FPanel->resize(FPanel->width(), value);
  UpdateAnchors(FPanel);
  RealignChildren(FPanel);
}

void TBaseParam::SetLeft(int value) {
  FLeft = value;
  if (!FPanel) return;
  FPanel->move(value, FPanel->y());
  UpdateAnchors(FPanel);
}

void TBaseParam::SetTop(int value) {
  FTop = value;
  if (!FPanel) return;
  FPanel->move(FPanel->x(), value);
  UpdateAnchors(FPanel);
}

void TBaseParam::SetWidth(int value) {
  FWidth = value;
  if (!FPanel) return;
  FPanel->resize(value, FPanel->height());
  UpdateAnchors(FPanel);
  RealignChildren(FPanel);
}

void TBaseParam::SetEnabled(bool value) { FEnabled = value; }

void TBaseParam::SetUserParams(const TDACParams* params) {
  if (params == nullptr) return;
  FUSerParams->Clear();
  for (int i = 0; i < params->Count(); ++i)
    FUSerParams->Add((*params)[i].Name()).AssignODBCParam((*params)[i]);
}

void TBaseParam::Guarded(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& e) {
    ShowCVMessage(TMsgType::mtError, "", "", "", &e);
  }
}

void TBaseParam::RaiseForShownText(std::string_view templ, const std::string& text) const {
  const std::string field = Trim(FCaption).empty() ? FParamName : FCaption;
  throw CreateResFmt<EConvertError>(templ, {field, text});
}

void TBaseParam::ControlChange() {
  if (FOnChange) FOnChange(*this);
}

void TBaseParam::ControlExit() {
  if (FOnExit) FOnExit(*this);
}

void TBaseParam::WatchExit(QWidget* control) {
  control->installEventFilter(
      new TExitWatcher(control, [this] { Guarded([this] { ControlExit(); }); }));
}

Variant TBaseParam::RunValueQuery(const Variant& value,
                                  const std::function<Variant(TZULDACQuery&)>& read) {
  const std::string text = VarToStr(value);
  if (text.find("<\\SQL>") == std::string::npos) return value;
  const auto transaction = std::make_unique<TDACTransaction>();
  const auto query = std::make_unique<TZULDACQuery>();
  transaction->SetDefaultDatabase(FDatabase);
  query->SetDatabase(FDatabase);
  query->SetTransaction(transaction.get());
  // The backslash form of the closing tag marks the value; the query's sections need "</".
  query->SetSQL(ReplaceAll(text, "<\\", "</"));
  query->Open();
  Variant result = Variant::Null();
  if (!query->IsEmpty() && query->FieldCount() > 0) result = read(*query);
  query->Close();
  return result;
}

Variant TBaseParam::QueryValue(const Variant& value) {
  return RunValueQuery(value, [](TZULDACQuery& query) { return query.Fields()[0]->Value(); });
}

Variant TBaseParam::QueryKey(const Variant& value) {
  const Variant key = RunValueQuery(value, [](TZULDACQuery& query) {
    const TField& field = *query.Fields()[0];
    return field.IsNull() ? Variant::Null() : Variant(ColumnKeyText(query, field));
  });
  // A number or date given as itself (as a saved set may give it) has the keys' text too.
  return key.IsClear() || key.IsString() ? key : Variant(ExactText(key));
}

}  // namespace imp
