/*
 * A drop-down lookup control whose window shows the list source's rows as a tree, with a search
 * box that filters it. Opening the drop-down loads the tree once, while it has no nodes, and
 * selects the node whose ID equals the key value. Enter, Plus or a left click on a node's label
 * chooses that node. Its ID goes to the key value, and to the bound field when there is an edit
 * data set; then OnClick fires and the window closes. A letter or digit typed in the tree moves to
 * the search box. Up and Down on the closed control step through the tree's rows.
 */
#include "params/ZULDBLookupTreeEx.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/MessageUi.h"
#include "common/ui/WaitCursor.h"
#include "params/ZULTreeView.h"
#include "rtl/data/DataSet.h"
#include "rtl/data/DataSource.h"

namespace imp {
namespace {

// The window keeps its width and takes this height in pixels.
constexpr int kTreeFormHeight = 281;

// Both choosing and matching use this ID. It is null when the item has no tree node or the node
// has no DB info, and Select never matches a null ID.
Variant NodeID(QTreeWidgetItem* node) {
  const TZULTreeNode* data = TZULTreeView::GetNode(node);
  const TDBNodeInfo* info = data != nullptr ? data->DBInfo() : nullptr;
  return info != nullptr ? info->ID : Variant::Null();
}

// Only ASCII letters and digits start a search. Any other key, such as space, punctuation or a
// non-ASCII letter, keeps the tree's own handling.
bool IsSearchKey(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// Recursion goes one level per tree level, opening every descendant.
void ExpandSubtree(QTreeWidgetItem* node) {
  node->setExpanded(true);
  for (int i = 0; i < node->childCount(); ++i) ExpandSubtree(node->child(i));
}

}  // namespace

TLookupTreeForm::TLookupTreeForm(TZULDBLookupTreeEx* combo)
    : TZULDBLookupComboBaseForm(combo), combo_(combo), Tree_(new TZULTreeView(Body())) {
  setObjectName("LookupTreeForm");
  resize(width(), kTreeFormHeight);
  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Tree_);
  Tree_->setObjectName("Tree");
  Tree_->SetMarkChilds(false);
  // The selection keeps its colours while the tree has no focus.
  QPalette palette = Tree_->palette();
  palette.setColor(QPalette::Inactive, QPalette::Highlight,
                   palette.color(QPalette::Active, QPalette::Highlight));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Active, QPalette::HighlightedText));
  Tree_->setPalette(palette);
  // Focusing the form focuses the tree.
  setFocusProxy(Tree_);
  // These three filters send tree keys, viewport presses and search-box arrows through eventFilter
  // below.
  Tree_->installEventFilter(this);
  Tree_->viewport()->installEventFilter(this);
  ESearch()->installEventFilter(this);
  // Errors from filtering are shown as an error message instead of leaving the signal handler.
  connect(ESearch(), &QLineEdit::textChanged, this, [this] {
    try {
      Edit1Change();
    } catch (const std::exception& e) {
      ShowCVMessage(TMsgType::mtError, "", "", "", &e);
    }
  });
}

TLookupTreeForm::~TLookupTreeForm() = default;

void TLookupTreeForm::ChooseNode(QTreeWidgetItem* node) {
  if (node == nullptr) return;
  // With SelectOnlyLeaf, a branch node does nothing and the window stays open.
  if (FSelectOnlyLeaf && node->childCount() > 0) return;
  Tree_->setCurrentItem(node);
  // With an edit data set, the search is cleared and the ID goes both to the key value and to the
  // bound field. Without one, only nodes that carry Data() set the key value, and the field is
  // left alone.
  if (combo_->EditDataSet() != nullptr) {
    ESearch()->clear();
    const Variant id = NodeID(node);
    combo_->SetKeyValue(id);
    if (TField* field = combo_->Field(); field != nullptr) field->SetValue(id);
  } else if (TZULTreeView::GetNode(node) != nullptr &&
             TZULTreeView::GetNode(node)->Data() != nullptr) {
    combo_->SetKeyValue(NodeID(node));
  }
  if (combo_->OnClick) combo_->OnClick(combo_);
  // Queued events are handled before the window closes.
  QApplication::processEvents();
  CloseForm();
}

void TLookupTreeForm::FormKeyUp(int key) {
  TZULDBLookupComboBaseForm::FormKeyUp(key);
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Plus)
    ChooseNode(Tree_->currentItem());
}

void TLookupTreeForm::TreeKeyPress(QChar key) {
  if (!IsSearchKey(key)) return;
  ESearch()->setFocus();
  // The key replaces the search text rather than appending, so each jump from the tree starts a
  // new search. The caret after it lets further typing extend it.
  ESearch()->setText(QString(key));
  ESearch()->setCursorPosition(1);
}

void TLookupTreeForm::TreeMouseDown(QTreeWidgetItem* node) { ChooseNode(node); }

// Every change of text filters again, including a change to empty text.
void TLookupTreeForm::Edit1Change() { Tree_->Filter(ESearch()->text().toStdString()); }

void TLookupTreeForm::Edit1KeyDown(int key) {
  // The arrows leave the search box so they move through the filtered tree.
  if (key == Qt::Key_Up || key == Qt::Key_Down) Tree_->setFocus();
}

bool TLookupTreeForm::eventFilter(QObject* watched, QEvent* event) {
  try {
    if (watched == Tree_ && event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      // Only a single-character text is taken. Returning true keeps the tree's own keyboard search
      // from also acting on it.
      if (key->text().size() == 1 && IsSearchKey(key->text()[0])) {
        TreeKeyPress(key->text()[0]);
        return true;
      }
    }
    if (watched == Tree_->viewport() && event->type() == QEvent::MouseButtonPress) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint pos = mouse->position().toPoint();
      QTreeWidgetItem* const node = Tree_->itemAt(pos);
      // Only a press on the node's label chooses it; the expander keeps its own role.
      if (node != nullptr && Tree_->visualItemRect(node).contains(pos) &&
          mouse->button() == Qt::LeftButton) {
        TreeMouseDown(node);
        return true;
      }
    }
    if (watched == ESearch() && event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Up || key == Qt::Key_Down) {
        Edit1KeyDown(key);
        return true;
      }
    }
  } catch (const std::exception& e) {
    ShowCVMessage(TMsgType::mtError, "", "", "", &e);
    // An event whose handling threw counts as consumed.
    return true;
  }
  return TZULDBLookupComboBaseForm::eventFilter(watched, event);
}

TZULDBLookupTreeEx::TZULDBLookupTreeEx(QWidget* parent) : TZULDBLookupBaseEx(parent) {
  setObjectName("ZULDBLookupTreeEx");
  setCursor(Qt::ArrowCursor);
  // The destructor deletes this window explicitly.
  SetComboWindow(new TLookupTreeForm(this));
}

TZULDBLookupTreeEx::~TZULDBLookupTreeEx() { delete TreeForm(); }

TLookupTreeForm* TZULDBLookupTreeEx::TreeForm() const {
  return static_cast<TLookupTreeForm*>(ComboWindow());
}

TZULTreeView* TZULDBLookupTreeEx::Tree() const { return TreeForm()->Tree(); }

void TZULDBLookupTreeEx::LoadDataToTree() {
  // The wait cursor lasts until the tree is loaded.
  TWaitCursor wait;
  TDataSet* const data_set = ListSource() != nullptr ? ListSource()->DataSet() : nullptr;
  // Without a list source, a null data set is passed.
  Tree()->LoadFromDataSet(data_set, FTreeKeyField, FTreeParentField, FTreeTextField, "");
}

void TZULDBLookupTreeEx::DropDown() {
  // Later drop-downs reuse the loaded nodes while the tree has any, so changes to the data set
  // show only after the tree is emptied.
  if (ListSource() != nullptr && ListSource()->DataSet() != nullptr &&
      Tree()->topLevelItemCount() == 0)
    LoadDataToTree();
  // The matching node is selected before the base class shows the window.
  Select(KeyValue());
  TZULDBLookupBaseEx::DropDown();
  if (Tree()->isEnabled() && Tree()->isVisible()) Tree()->setFocus();
}

void TZULDBLookupTreeEx::Select(const Variant& Value) {
  TZULTreeView* const tree = Tree();
  // The old selection is cleared first, so when no node matches, nothing stays selected, yet the
  // key value is still set.
  tree->clearSelection();
  tree->setCurrentItem(nullptr);
  SetKeyValue(Value);
  // The first node whose ID matches wins, and the walk stops there.
  for (QTreeWidgetItem* node = tree->GetNextNode(tree->RootNode()); node != nullptr;
       node = tree->GetNextNode(node)) {
    const Variant id = NodeID(node);
    // A clear Value matches no node.
    if (!id.IsNull() && !Value.IsClear() && id == Value) {
      // The focused node is shown: its parents open, and so does its whole subtree.
      for (QTreeWidgetItem* p = node->parent(); p != nullptr; p = p->parent()) p->setExpanded(true);
      tree->setCurrentItem(node);
      node->setSelected(true);
      ExpandSubtree(node);
      break;
    }
  }
  // Every selection starts with an empty search.
  TreeForm()->ESearch()->clear();
}

void TZULDBLookupTreeEx::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  // Alt with an arrow, or a control with no list source, goes to the base class.
  if (ListSource() != nullptr && (key == Qt::Key_Up || key == Qt::Key_Down) &&
      !(modifiers & Qt::AltModifier)) {
    TZULTreeView* const tree = Tree();
    QTreeWidgetItem* const current = tree->currentItem();
    // With no current node, nothing moves.
    QTreeWidgetItem* const next =
        current == nullptr
            ? nullptr
            : (key == Qt::Key_Up ? tree->itemAbove(current) : tree->itemBelow(current));
    if (next != nullptr) {
      tree->setCurrentItem(next);
      // The key value changes and OnClick fires without the window opening.
      SetKeyValue(NodeID(next));
      if (OnClick) OnClick(this);
    }
    // The arrow is consumed even at the first or last row, where nothing moves.
    return;
  }
  TZULDBLookupBaseEx::KeyDown(key, modifiers);
}

}  // namespace imp
