#pragma once
// TBaseParam: one parameter editor of the parameter dialog, a framed box with a caption
// label and one input control on its hosting control. The editor is owned by the widget
// given at creation (deleted with it); the box, frame and label live on the widget tree
// and go with the editor. Window thread only.
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "rtl/FieldType.h"
#include "rtl/Variant.h"

#include <QLabel>
#include <QWidget>

namespace imp {

class TDACDatabase;
class TDACParams;
class TZulDictionary;
class TFrameShape;
class TZULDACQuery;

class TBaseParam : public QObject {
 public:
  using TNotifyEvent = std::function<void(TBaseParam& sender)>;

  // owner: the windowed control that owns the editor and first hosts its box.
  explicit TBaseParam(QWidget* owner);
  ~TBaseParam() override;
  TBaseParam(const TBaseParam&) = delete;
  TBaseParam& operator=(const TBaseParam&) = delete;

  const Variant& Values() const { return FValues; }
  virtual void SetValues(const Variant& value);
  const Variant& DefaultValue() const { return FDefaultValue; }
  virtual void SetDefaultValue(const Variant& value);
  const std::string& Caption() const { return FCaption; }
  virtual void SetCaption(const std::string& value);
  bool AllowNull() const { return FAllowNull; }
  virtual void SetAllowNull(bool value);
  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool value);
  bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool value);
  bool ShowButtons() const { return FShowButtons; }
  virtual void SetShowButtons(bool value);
  const TNotifyEvent& OnExit() const { return FOnExit; }
  virtual void SetOnExit(TNotifyEvent value);
  // The control that hosts the box (set by each kind's SetParent).
  virtual QWidget* Parent() const { return nullptr; }
  virtual void SetParent(QWidget* parent) = 0;
  virtual QWidget* ComponentParent() const;
  int Height() const { return FHeight; }
  virtual void SetHeight(int value);
  int Left() const { return FLeft; }
  virtual void SetLeft(int value);
  int Top() const { return FTop; }
  virtual void SetTop(int value);
  int Width() const { return FWidth; }
  virtual void SetWidth(int value);
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool value);

  virtual std::string GetExpression() { return {}; }
  virtual Variant GetValue() { return {}; }
  virtual std::string GetTextValues() { return {}; }
  virtual TFieldType GetDataType() { return FFieldType; }
  virtual void Refresh() {}
  virtual void SetFocus() {}

  const std::string& FieldName() const { return FFieldName; }
  void SetFieldName(std::string value) { FFieldName = std::move(value); }
  const std::string& Options() const { return FOptions; }
  void SetOptions(std::string value) { FOptions = std::move(value); }
  const std::string& ParamName() const { return FParamName; }
  void SetParamName(std::string value) { FParamName = std::move(value); }
  bool ShowSearch() const { return FShowSearch; }
  void SetShowSearch(bool value) { FShowSearch = value; }
  bool SaveConf() const { return FSaveConf; }
  void SetSaveConf(bool value) { FSaveConf = value; }
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent value) { FOnChange = std::move(value); }
  TBaseParam* DataSource() const { return FDataSource; }
  void SetDataSource(TBaseParam* value) { FDataSource = value; }
  TDACDatabase* Database() const { return FDatabase; }
  void SetDatabase(TDACDatabase* value) { FDatabase = value; }
  TZulDictionary* Dictionary() const { return FZulDictionary; }
  void SetDictionary(TZulDictionary* value) { FZulDictionary = value; }
  TDACParams& UserParams() const { return *FUSerParams; }
  // Copies the parameters of params; nothing for nullptr.
  void SetUserParams(const TDACParams* params);
  // The input control.
  QWidget* Component() const { return FComponent; }
  QWidget* Box() const { return FPanel; }
  QWidget* Frame() const;
  QLabel* CaptionLabel() const { return FLabel; }

 protected:
  // Runs a slot's work; a failure is shown in the message dialog instead of leaving the
  // window's event loop.
  static void Guarded(const std::function<void()>& work);
  // Raises OnChange / OnExit with this editor as sender.
  void ControlChange();
  void ControlExit();
  // Routes the control's focus loss to ControlExit.
  void WatchExit(QWidget* control);
  // A value given as SQL (its text holds "<\SQL>") runs on Database: the first field of
  // the first row, Null without rows. Any other value is returned unchanged.
  Variant QueryValue(const Variant& value);
  // A default as a list's keys name it: given as SQL, the key text of the query's first field
  // (ColumnKeyText), Null without rows or for a Null; a number or date as its exact text
  // (ExactText); a text, Null or unassigned value unchanged.
  Variant QueryKey(const Variant& value);
  // The made height grows past 40 when the input control under the caption needs it, so
  // that an editor without a given height shows its control whole.
  void KeepControlInside(const QWidget* control);
  // Frame and label shown only for a visible, non-transparent editor.
  void UpdateDecoration();
  // EConvertError from templ ("\"%s\" holds no valid number: '%s'") with the editor's
  // caption (its parameter name without one) and the text it shows.
  [[noreturn]] void RaiseForShownText(std::string_view templ, const std::string& text) const;

  bool FVisible = true;
  bool FTransparent = false;
  Variant FDefaultValue;
  std::string FCaption;
  Variant FValues;
  TFieldType FFieldType = ftUnknown;
  bool FShowSearch = false;
  bool FShowButtons = false;
  bool FSaveConf = false;
  int FWidth = 0, FTop = 0, FHeight = 0, FLeft = 0;
  QPointer<QWidget> FComponent;
  QPointer<QWidget> FPanel;
  QPointer<TFrameShape> FFrame;
  QPointer<QLabel> FLabel;
  std::string FFieldName;
  std::string FOptions;
  std::string FParamName;
  bool FAllowNull = false;
  TNotifyEvent FOnExit;
  TBaseParam* FDataSource = nullptr;
  TNotifyEvent FOnChange;
  std::unique_ptr<TDACParams> FUSerParams;
  TDACDatabase* FDatabase = nullptr;
  TZulDictionary* FZulDictionary = nullptr;
  bool FEnabled = true;

 private:
  // A value given as SQL runs on Database and read gives the first row's value (Null without
  // rows); any other value is returned unchanged.
  Variant RunValueQuery(const Variant& value, const std::function<Variant(TZULDACQuery&)>& read);
};

}  // namespace imp
