#pragma once
// TDACParamTree: the check-tree parameter editor over an in-memory table (ID, PARENT_ID,
// TEXT) with a strip of expand, whole-tree and node buttons. Owns its table, tree and strip.
// Window thread only.
#include <QPointer>
#include <memory>

#include "params/BaseParam.h"
#include "params/ZULTreeView.h"

#include <QLabel>
#include <QToolButton>
class QTreeWidgetItem;

namespace imp {

class TZULMemTable;

class TDACParamTree : public TBaseParam {
 public:
  explicit TDACParamTree(QWidget* owner);
  ~TDACParamTree() override;

  QWidget* Parent() const override;
  void SetParent(QWidget* parent) override;
  void SetVisible(bool value) override;
  void SetTransparent(bool value) override;
  void SetShowButtons(bool value) override;
  // Never narrower than the button strip and a little of the caption.
  void SetWidth(int value) override;
  // Adds the source's rows and builds the tree again.
  void SetValues(const Variant& value) override;
  // A comma list of ids to check, or ALL, NONE or INVERT for CurrentNode (the root: all).
  void SetDefaultValue(const Variant& value) override;
  void SetEnabled(bool value) override;
  // The ids of the fully checked nodes, each followed by ",", the last one by a blank.
  Variant GetValue() override;
  std::string GetExpression() override;
  void SetFocus() override;

  QTreeWidgetItem* CurrentNode() const { return FCurrentNode; }
  void SetCurrentNode(QTreeWidgetItem* node) { FCurrentNode = node; }
  void SetCurrentNodeToRoot();
  TZULTreeView* Tree() const { return FTree; }
  TZULMemTable& Table() const { return *FMemData; }
  QWidget* ButtonsPanel() const { return FButtonsPanel; }
  QToolButton* ExpandButton() const { return FExpand; }
  QToolButton* TreeAllButton() const { return FTreeAll; }
  QToolButton* TreeNoneButton() const { return FTreeNone; }
  QToolButton* NodeAllButton() const { return FNodeAll; }
  QToolButton* NodeNoneButton() const { return FNodeNone; }

 private:
  void ArrangeControls();
  void ButtonClick(QToolButton* button);
  void MarkKeyword(const std::string& keyword);

  QPointer<TZULTreeView> FTree;
  std::unique_ptr<TZULMemTable> FMemData;
  QPointer<QWidget> FParent;
  QPointer<QWidget> FButtonsPanel;
  QPointer<QToolButton> FNodeAll, FNodeNone, FTreeAll, FTreeNone, FExpand;
  QPointer<QLabel> FTreeImage, FNodeImage;
  QTreeWidgetItem* FCurrentNode = nullptr;
};

}  // namespace imp
