/*
 * Builds a check-tree parameter editor: the constructor creates a strip of five tool buttons and
 * two pictures above a TZULTreeView, and SetValues fills the in-memory table and rebuilds the tree
 * from its ID, PARENT_ID and TEXT columns. SetDefaultValue either checks listed ids or applies
 * ALL, NONE or INVERT to FCurrentNode, where the root node means the whole tree. The strip's
 * buttons set FCurrentNode first and then call SetDefaultValue, so FCurrentNode is state shared
 * between clicks and later keyword calls. GetValue walks the checked nodes into an id list, and
 * GetExpression wraps that list in an IN clause.
 */
#include "params/TreeParam.h"

#include <QLabel>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <algorithm>

#include "dac/ZULMemTable.h"
#include "params/ListSources.h"
#include "params/ParamIcons.h"
#include "params/ParamLayout.h"
#include "params/ZULTreeView.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "rtl/StringList.h"

namespace imp {
namespace {

// The same load options go to OpenListTable in the constructor and to LoadListSource in SetValues.
const TListLoad kTreeLoad{true, false, true};

// Flat button of height 19 that takes no keyboard focus, so a click leaves focus where it was.
QToolButton* StripButton(QWidget* strip, int left, int top, int width, TParamIcon icon,
                         const char* name) {
  auto* button = new QToolButton(strip);
  button->setObjectName(name);
  button->setAutoRaise(true);
  button->setIcon(ParamIconOf(icon));
  button->setFocusPolicy(Qt::NoFocus);
  button->setGeometry(left, top, width, 19);
  return button;
}

QLabel* StripPicture(QWidget* strip, int left, int top, TParamIcon icon) {
  auto* picture = new QLabel(strip);
  picture->setPixmap(ParamPixmap(icon));
  picture->setGeometry(left, top, 16, 16);
  return picture;
}

// Parses the node's database id as a 64-bit integer; gives 0 when the node has no data, no info,
// or an id text such as "abc".
std::int64_t IdOf(QTreeWidgetItem* node) {
  const TZULTreeNode* data = TZULTreeView::GetNode(node);
  const TDBNodeInfo* info = data != nullptr ? data->DBInfo() : nullptr;
  std::int64_t id = 0;
  if (info == nullptr || !TryStrToInt64(VarToStr(info->ID), id)) id = 0;
  return id;
}

}  // namespace

TDACParamTree::TDACParamTree(QWidget* owner)
    : TBaseParam(owner), FMemData(std::make_unique<TZULMemTable>()) {
  // Qualified calls skip this class's SetWidth, which arranges controls through FButtonsPanel
  // before the strip exists.
  TBaseParam::SetWidth(200);
  TBaseParam::SetHeight(100);
  FButtonsPanel = new QWidget(FPanel);
  FButtonsPanel->setObjectName("ButtonsPanel");
  // The strip is laid out left to right: expand at x 1, tree picture at 25, tree buttons at 42 and
  // 62, node picture at 62+19+9=90, node buttons at 107 and 127, so strip_width is 127+19+2=148.
  FExpand = StripButton(FButtonsPanel, 1, 0, 20, TParamIcon::ExpandCollapse, "ExpandButton");
  FTreeImage = StripPicture(FButtonsPanel, FExpand->x() + FExpand->width() + 16 - 16 + 4, 3,
                            TParamIcon::Tree);
  const int tree_buttons = FTreeImage->x() + FTreeImage->width() - 3 + 4;
  FTreeAll = StripButton(FButtonsPanel, tree_buttons, 1, 19, TParamIcon::Select, "TreeAllButton");
  FTreeNone =
      StripButton(FButtonsPanel, FTreeAll->x() + 20, 1, 19, TParamIcon::Deselect, "TreeNoneButton");
  FNodeImage =
      StripPicture(FButtonsPanel, FTreeNone->x() + FTreeNone->width() + 9, 3, TParamIcon::Nodes);
  const int node_buttons = FNodeImage->x() + FNodeImage->width() - 3 + 4;
  FNodeAll = StripButton(FButtonsPanel, node_buttons, 1, 19, TParamIcon::Select, "NodeAllButton");
  FNodeNone =
      StripButton(FButtonsPanel, FNodeAll->x() + 20, 1, 19, TParamIcon::Deselect, "NodeNoneButton");
  // Each button's click goes through Guarded to ButtonClick, which tells the buttons apart by
  // pointer.
  for (QToolButton* button :
       {FExpand.data(), FTreeAll.data(), FTreeNone.data(), FNodeAll.data(), FNodeNone.data()})
    connect(button, &QToolButton::clicked, this,
            [this, button] { Guarded([this, button] { ButtonClick(button); }); });
  const int strip_width = FNodeNone->x() + FNodeNone->width() + 2;
  // The strip is anchored top-right, 4 px from the panel's right edge, with its top 14 px above
  // the label's bottom and never above 0.
  PlaceControl(FButtonsPanel, FPanel->width() - strip_width - 4,
               std::max(0, FLabel->y() + FLabel->height() - 14), strip_width, 21, akTop | akRight);
  FButtonsPanel->raise();
  // The label ends 1 px left of the strip so the caption does not run under the buttons.
  FLabel->resize(FButtonsPanel->x() - 1, FLabel->height());
  UpdateAnchors(FLabel);

  OpenListTable(*FMemData, kTreeLoad);
  FTree = new TZULTreeView(FPanel);
  FTree->setObjectName("Tree");
  FTree->setHeaderHidden(true);
  FTree->SetCheckSupport(true);
  FTree->SetMarkChilds(true);
  FTree->SetMarkParents(true);
  const int top = FLabel->y() + FLabel->height() + 5;
  // The tree fills the panel below the label with 5 px left, 4 px right and 8 px bottom margins.
  PlaceControl(FTree, 5, top, FPanel->width() - 9, FPanel->height() - top - 8, kAnchorsAll);
  WatchExit(FTree);
  FComponent = FTree;
}

// QPointer::data() is null once Qt has destroyed a widget, so these deletes do nothing in that
// case.
TDACParamTree::~TDACParamTree() {
  delete FTree.data();
  FMemData.reset();
  delete FButtonsPanel.data();
}

QWidget* TDACParamTree::Parent() const { return FPanel ? FPanel->parentWidget() : nullptr; }

// Qt hides a widget on setParent, so visibility is set again from FVisible.
void TDACParamTree::SetParent(QWidget* parent) {
  FParent = parent;
  FPanel->setParent(parent);
  FTree->setParent(FPanel);
  FPanel->setVisible(FVisible);
}

// Three layouts: opaque keeps 5 px insets and puts the strip 2 px from the right (panel 200, strip
// 148: strip at 50, label 49 wide); transparent with buttons gives the tree the full width;
// transparent without buttons lets the tree cover the label area too.
void TDACParamTree::ArrangeControls() {
  const int box_width = FPanel->width();
  const int box_height = FPanel->height();
  const int strip_width = FButtonsPanel->width();
  const int top = FLabel->y() + FLabel->height() + 5;
  if (!FTransparent) {
    PlaceControl(FTree, 5, top, box_width - 9, box_height - top - 1, kAnchorsAll);
    FButtonsPanel->move(box_width - strip_width - 2, FButtonsPanel->y());
    FLabel->resize(FShowButtons ? FButtonsPanel->x() - 1 : box_width - 2, FLabel->height());
  } else if (FShowButtons) {
    PlaceControl(FTree, 0, top, box_width, box_height - top - 1, kAnchorsAll);
    FButtonsPanel->move(box_width - strip_width + 3, FButtonsPanel->y());
  } else {
    PlaceControl(FTree, 0, 0, box_width, box_height - 5, kAnchorsAll);
  }
  UpdateAnchors(FButtonsPanel);
  UpdateAnchors(FLabel);
}

void TDACParamTree::SetVisible(bool value) {
  TBaseParam::SetVisible(value);
  // The strip shows only while the editor is visible and buttons are on.
  FButtonsPanel->setVisible(FVisible && FShowButtons);
}

void TDACParamTree::SetTransparent(bool value) {
  TBaseParam::SetTransparent(value);
  ArrangeControls();
}

void TDACParamTree::SetShowButtons(bool value) {
  TBaseParam::SetShowButtons(value);
  FButtonsPanel->setVisible(FVisible && FShowButtons);
  ArrangeControls();
}

void TDACParamTree::SetWidth(int value) {
  TBaseParam::SetWidth(WidthBesideStrip(value, FButtonsPanel));
  ArrangeControls();
}

void TDACParamTree::SetValues(const Variant& value) {
  TBaseParam::SetValues(value);
  // FFieldType comes from the loaded source's column type.
  FFieldType = LoadListSource(*this, VarToStr(value), *FMemData, kTreeLoad).type;
  FTree->LoadFromDataSet(FMemData.get(), "ID", "PARENT_ID", "TEXT", "");
}

void TDACParamTree::SetCurrentNodeToRoot() { FCurrentNode = FTree->RootNode(); }

void TDACParamTree::SetDefaultValue(const Variant& value) {
  // A blank or all-space value changes nothing, not even the base default.
  const std::string text = Trim(VarToStr(value));
  if (text.empty()) return;
  TBaseParam::SetDefaultValue(value);
  // One update: the ids are matched through one index of the nodes.
  const TZULTreeView::TUpdate update(*FTree);
  // For "3,7" the nodes with ids 3 and 7 become checked; checks already set stay, since nothing
  // here unchecks.
  if (text != "ALL" && text != "INVERT" && text != "NONE") {
    TStringList ids;
    ids.SetCommaText(text);
    for (int i = 0; i < ids.Count(); ++i) {
      std::int64_t id = 0;
      if (!TryStrToInt64(ids[i], id)) id = 0;
      FTree->Mark(Variant(id), Qt::Checked);
    }
    FTree->viewport()->update();
    return;
  }
  MarkKeyword(text);
}

// With FCurrentNode at the root every top-level node is set; otherwise only FCurrentNode, or the
// first node when it is null. INVERT flips each node from its own state, and DoChecked follows
// every change.
void TDACParamTree::MarkKeyword(const std::string& keyword) {
  // No node stands for the first top-level node alone; only the root walks over all of them.
  const bool whole_tree = FCurrentNode == FTree->RootNode();
  QTreeWidgetItem* const first =
      whole_tree || FCurrentNode == nullptr ? FTree->GetFirst() : FCurrentNode;
  // An empty tree gives count 0 and nothing is marked.
  const int count = whole_tree ? FTree->topLevelItemCount() : (first != nullptr ? 1 : 0);
  for (int i = 0; i < count; ++i) {
    QTreeWidgetItem* const node = whole_tree ? FTree->topLevelItem(i) : first;
    // A node without tree data ends the walk and returns before the repaint.
    if (TZULTreeView::GetNode(node) == nullptr) return;
    (void)IdOf(node);
    Qt::CheckState state = keyword == "ALL" ? Qt::Checked : Qt::Unchecked;
    if (keyword == "INVERT")
      state = TZULTreeView::CheckState(node) == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    FTree->SetCheckState(node, state);
    FTree->DoChecked(node);
  }
  FTree->viewport()->update();
}

// Node buttons act on the focused item; tree buttons replace it with the root. FCurrentNode keeps
// that value after the click, so later keyword calls act on it.
void TDACParamTree::ButtonClick(QToolButton* button) {
  {
    const TZULTreeView::TUpdate update(*FTree);
    FCurrentNode = FTree->currentItem();
    if (button == FNodeAll) {
      SetDefaultValue(Variant("ALL"));
    } else if (button == FNodeNone) {
      SetDefaultValue(Variant("NONE"));
    } else if (button == FTreeAll || button == FTreeNone) {
      FCurrentNode = FTree->RootNode();
      SetDefaultValue(Variant(button == FTreeAll ? "ALL" : "NONE"));
    } else if (button == FExpand) {
      FTree->ExpandToNodeLevel(FTree->currentItem());
    }
  }
  // The inner scope ends the update before ControlExit runs.
  ControlExit();
}

void TDACParamTree::SetEnabled(bool value) {
  TBaseParam::SetEnabled(value);
  FTree->setEnabled(value);
  FButtonsPanel->setEnabled(value);
}

// Only nodes in exactly Qt::Checked state count, so partly checked parents are left out; ids 4 and
// 9 checked give "4,9 ".
Variant TDACParamTree::GetValue() {
  std::string ids;
  for (QTreeWidgetItem* node = FTree->GetFirst(); node != nullptr; node = FTree->GetNextNode(node))
    if (TZULTreeView::CheckState(node) == Qt::Checked) {
      const TZULTreeNode* data = TZULTreeView::GetNode(node);
      const TDBNodeInfo* info = data != nullptr ? data->DBInfo() : nullptr;
      // A row without an id has none to give.
      if (info != nullptr && info->ID.IsNull()) continue;
      ids += IntToStr(StrToInt64(info != nullptr ? VarToStr(info->ID) : "")) + ",";
    }
  if (!ids.empty()) ids.back() = ' ';
  return Variant(ids);
}

// Field DEPT with value "4,9 " gives "DEPT IN (4,9 )"; no checked ids give "".
std::string TDACParamTree::GetExpression() {
  const std::string text = Trim(VarToStr(GetValue()));
  if (text.empty()) return {};
  return FFieldName + " IN (" + text + " )";
}

void TDACParamTree::SetFocus() { FTree->setFocus(); }

}  // namespace imp
