#pragma once
// TDACParamMulti: the multi-select parameter editor, a grid of check rows over an in-memory
// table (CHECKED, TEXT, CODE) with a search field that filters it, a strip of all, none and
// invert buttons and optional move buttons. Owns its table, grid, filter and buttons.
// Window thread only.
#include <QPointer>
#include <memory>

#include "params/BaseParam.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

namespace imp {

class TDataSetFilter;
class TDataSource;
class TCheckListModel;
class TZULMemTable;

class TDACParamMulti : public TBaseParam {
 public:
  explicit TDACParamMulti(QWidget* owner);
  ~TDACParamMulti() override;

  QWidget* Parent() const override;
  void SetParent(QWidget* parent) override;
  void SetVisible(bool value) override;
  void SetTransparent(bool value) override;
  void SetShowButtons(bool value) override;
  // Never narrower than the button strip and a little of the caption.
  void SetWidth(int value) override;
  // A Boolean checks or clears every row; anything else replaces the rows by the source's.
  void SetValues(const Variant& value) override;
  // "ALL", "INVERT" (any case), a comma list of codes, or blank to clear every row.
  void SetDefaultValue(const Variant& value) override;
  void SetEnabled(bool value) override;
  void SetShowSearch(bool value);
  // The codes of the checked rows joined by ","; Null when none is checked.
  Variant GetValue() override;
  std::string GetTextValues() override;
  std::string GetExpression() override;
  void Refresh() override;
  void SetFocus() override;

  bool ChangeOrder() const { return FChangeOrder; }
  void SetChangeOrder(bool value);
  // Exchanges the current row with the one delta rows away (nothing when there is none).
  void SwapRows(int delta);

  TZULMemTable& Table() const { return *FMemData; }
  QTableView* Grid() const { return FGrid; }
  QLineEdit* FilterEdit() const { return FFilterEdit; }
  QToolButton* AllButton() const { return FTodos; }
  QToolButton* NoneButton() const { return FNenhum; }
  QToolButton* InvertButton() const { return FInverte; }
  QToolButton* MoveUpButton() const { return FMoveUp; }
  QToolButton* MoveDownButton() const { return FMoveDown; }
  QWidget* ButtonsPanel() const { return FButtonsPanel; }
  TDataSetFilter* Filter() const { return FilterDataSet; }

 protected:
  // Space on the grid ticks or clears the current row.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ArrangeControls();
  void ButtonClick(QToolButton* button);
  void HideFromSearch();
  void SetAllChecked(int mode);  // 1 check, 0 clear, -1 invert

  QPointer<QLineEdit> FFilterEdit;
  QPointer<QLabel> FFilterImage;
  QPointer<QTableView> FGrid;
  TCheckListModel* DBView = nullptr;
  std::unique_ptr<TZULMemTable> FMemData;
  std::unique_ptr<TDataSource> FLookupDataSource;
  TDataSetFilter* FilterDataSet = nullptr;
  QPointer<QWidget> FParent;
  QPointer<QWidget> FButtonsPanel;
  QPointer<QToolButton> FTodos, FNenhum, FInverte;
  bool FChangeOrder = false;
  QPointer<QToolButton> FMoveUp, FMoveDown;
};

}  // namespace imp
