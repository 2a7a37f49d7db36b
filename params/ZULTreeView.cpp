/*
 * Builds a tree of nodes from dataset rows and spreads check states through it. Rows are read as
 * id, parent id and description, sorted by parent and then description, and hung under their
 * parents recursively; a loop in the ids stops the load with an exception. Each QTreeWidgetItem
 * here owns a TZULTreeNode, and a real change of its check state reaches DoChecked unless silent_
 * is raised. DoChecked can pass that state down to children, up to parents and across to nodes
 * sharing an id or InternalID. Those nodes are found through an index built lazily on a pre-order
 * walk; node setters and model signals drop it.
 */
#include "params/ZULTreeView.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "dac/DACComponents.h"
#include "dac/ZULMemTable.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/SearchFold.h"
#include "rtl/StrUtils.h"
#include "rtl/data/DataSet.h"
#include "rtl/data/KeyText.h"

namespace imp {

// A tree node: owns its TZULTreeNode; a check change that the user makes (or any code
// through the item) reaches the tree's checked notification.
class TZULTreeItem : public QTreeWidgetItem {
 public:
  // Each item creates its node and passes it this item, so a node and its item live and die
  // together.
  TZULTreeItem() : node(std::make_unique<TZULTreeNode>(this)) {}

  // An icon is served only for column 0 and only inside a TZULTreeView; otherwise the stored data
  // answers.
  QVariant data(int column, int role) const override {
    if (role == Qt::DecorationRole && column == 0) {
      if (const auto* tree = dynamic_cast<const TZULTreeView*>(treeWidget()); tree != nullptr)
        return tree->ImageOf(node->ImageIndex());
    }
    return QTreeWidgetItem::data(column, role);
  }

  // The column 0 state is compared before and after, so a write that changes nothing never
  // notifies. While silent_ is above zero the tree is setting states itself and DoChecked is
  // skipped.
  void setData(int column, int role, const QVariant& value) override {
    const Qt::CheckState before = checkState(0);
    QTreeWidgetItem::setData(column, role, value);
    if (role != Qt::CheckStateRole || checkState(0) == before) return;
    auto* tree = dynamic_cast<TZULTreeView*>(treeWidget());
    if (tree != nullptr && tree->silent_ == 0) tree->DoChecked(this);
  }

  std::unique_ptr<TZULTreeNode> node;
};

namespace {

// Checked notifications nested deeper than this pass nothing further along.
constexpr int kMaxNotifyDepth = 64;

// Parent decides first and description second, and the result is folded to -1, 0 or 1. With
// parents 3 and 3 and descriptions "B" and "A", the result is 1. AddChildren's binary search
// relies on this parent-first order.
int DefaultCompare(const TRecInfo& a, const TRecInfo& b) {
  const int parent = CompareVariants(a.PARENT, b.PARENT);
  if (parent != 0) return parent < 0 ? -1 : 1;
  return a.DESCRIPTION.compare(b.DESCRIPTION) < 0 ? -1 : (a.DESCRIPTION == b.DESCRIPTION ? 0 : 1);
}

// An id as the text that nodes of one identifier share: the key text of a number or moment
// (ExactText), so that floats past 15 digits stay apart and no separator is involved.
std::string IDText(const QTreeWidgetItem* item) {
  // An item without a node, or a node without DBInfo, yields an empty text.
  const TZULTreeNode* node = TZULTreeView::GetNode(const_cast<QTreeWidgetItem*>(item));
  const TDBNodeInfo* info = node != nullptr ? node->DBInfo() : nullptr;
  return info != nullptr ? ExactText(info->ID) : std::string();
}

// Whether a node's id is an ancestor's again (a loop in the rows): ids that are whole
// numbers compare as numbers (5 and 05), any other ids (texts, time stamps) as values.
bool SameTreeId(const Variant& a, const Variant& b) {
  // Ids "5" and "05" both parse to 5 and so match. A text such as "abc" falls through to
  // CompareVariants, and a clear value never matches anything.
  std::int64_t x = 0;
  std::int64_t y = 0;
  if (TryStrToInt64(VarToStr(a), x) && TryStrToInt64(VarToStr(b), y)) return x == y;
  return !a.IsClear() && !b.IsClear() && CompareVariants(a, b) == 0;
}

bool HasDBInfo(QTreeWidgetItem* item) {
  const TZULTreeNode* node = TZULTreeView::GetNode(item);
  return node != nullptr && node->DBInfo() != nullptr;
}

// Top-level items have no parent and so are level 0; their children are level 1.
int Level(const QTreeWidgetItem* item) {
  int level = 0;
  for (const QTreeWidgetItem* p = item->parent(); p != nullptr; p = p->parent()) ++level;
  return level;
}

// The whole subtree below item takes the same enabled state.
void SetEnabledDeep(QTreeWidgetItem* item, bool enabled) {
  item->setDisabled(!enabled);
  for (int i = 0; i < item->childCount(); ++i) SetEnabledDeep(item->child(i), enabled);
}

}  // namespace

struct TZULTreeView::TNodeIndex {
  // Nodes made by a load, by the text of their data's ID, in tree order.
  std::unordered_map<std::string, std::vector<QTreeWidgetItem*>> ByID;
  // Every node, by InternalID, in tree order.
  std::map<std::int64_t, std::vector<QTreeWidgetItem*>> ByInternalID;
};

namespace {

// A node's tree as ours, nullptr outside one.
TZULTreeView* TreeOf(QTreeWidgetItem* node) {
  // Gives nullptr when the item is detached or its tree is not a TZULTreeView.
  return dynamic_cast<TZULTreeView*>(node->treeWidget());
}

}  // namespace

// The data holds the ID the index is keyed by, so the index is dropped.
void TZULTreeNode::SetData(std::unique_ptr<TNodeData> value) {
  FData = std::move(value);
  if (TZULTreeView* tree = TreeOf(VirtualNode)) tree->ForgetNodeIndex();
}

// InternalID is a key of the index, so the index is dropped.
void TZULTreeNode::SetInternalID(std::int64_t value) {
  FInternalID = value;
  if (TZULTreeView* tree = TreeOf(VirtualNode)) tree->ForgetNodeIndex();
}

void TZULTreeNode::SetCaption(const std::string& value) {
  FCaption = value;
  VirtualNode->setText(0, QString::fromStdString(value));
}

void TZULTreeNode::SetFont(const QFont& value) {
  FFont = value;
  VirtualNode->setFont(0, value);
}

// A node is read-only exactly when its item lacks Qt::ItemIsEnabled.
bool TZULTreeNode::ReadOnly() const { return TZULTreeView::IsDisabled(VirtualNode); }

// This reaches every descendant, not just this node.
void TZULTreeNode::SetReadOnly(bool value) { SetEnabledDeep(VirtualNode, !value); }

TZULTreeView::TZULTreeView(QWidget* parent) : QTreeWidget(parent) {
  setObjectName("ZULTreeView");
  setHeaderHidden(true);
  setColumnCount(1);
  FSortFunction = DefaultCompare;
  // Nodes added, removed or moved leave the index of the nodes out of date.
  const auto forget = [this] { ForgetNodeIndex(); };
  // These signals, along with SetData and SetInternalID, are what keep NodeIndex from serving
  // stale items.
  connect(model(), &QAbstractItemModel::rowsInserted, this, forget);
  connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
  connect(model(), &QAbstractItemModel::rowsAboutToBeMoved, this, forget);
  connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, forget);
  connect(model(), &QAbstractItemModel::layoutAboutToBeChanged, this, forget);
}

// Without this, the forget lambda would run on row removals fired from inside the base class's
// destructor.
TZULTreeView::~TZULTreeView() {
  // The platform's tree removes its nodes after this part of the tree is gone.
  disconnect(model(), nullptr, this, nullptr);
}

// silent_ keeps this pass from firing DoChecked. Turning support on rewrites each item's own
// state, so an item that had no check data gets an explicit Unchecked. Turning it off stores an
// empty QVariant, which removes the box.
void TZULTreeView::SetCheckSupport(bool value) {
  check_support_ = value;
  ++silent_;
  for (QTreeWidgetItem* item = GetNextNode(RootNode()); item != nullptr; item = GetNextNode(item)) {
    if (value)
      item->setCheckState(0, item->checkState(0));
    else
      item->setData(0, Qt::CheckStateRole, QVariant());
  }
  --silent_;
}

// An index outside images_ gives a null icon.
QIcon TZULTreeView::ImageOf(int index) const {
  if (index < 0 || index >= static_cast<int>(images_.size())) return {};
  return images_[static_cast<std::size_t>(index)];
}

// The check box is set while silent_ is raised, so a new node never notifies. The caption, data
// and font are set after insertion, so SetData finds the tree and drops its index.
TZULTreeNode* TZULTreeView::Add(TZULTreeNode* parent, const std::string& caption,
                                std::unique_ptr<TNodeData> obj) {
  auto* item = new TZULTreeItem();
  ++silent_;
  if (check_support_) item->setCheckState(0, Qt::Unchecked);
  --silent_;
  if (parent != nullptr)
    parent->VirtualNode->addChild(item);
  else
    addTopLevelItem(item);
  TZULTreeNode* const node = item->node.get();
  node->SetCaption(caption);
  node->SetData(std::move(obj));
  node->SetFont(font());
  return node;
}

// Items that are not TZULTreeItem, such as the invisible root, give nullptr.
TZULTreeNode* TZULTreeView::GetNode(QTreeWidgetItem* node) {
  auto* item = dynamic_cast<TZULTreeItem*>(node);
  return item != nullptr ? item->node.get() : nullptr;
}

// Returns the pre-order successor of node, or nullptr after the last one. walk_path_ holds the
// child indexes from the root down to walk_node_. When the caller feeds back the last answer, that
// path is only checked bottom-up, and the indexOfChild rebuild is skipped.
QTreeWidgetItem* TZULTreeView::GetNextNode(QTreeWidgetItem* node) const {
  if (node == nullptr) return nullptr;
  QTreeWidgetItem* const root = invisibleRootItem();
  // The path of the node answered last still leads to it unless the tree changed since.
  bool known = node == walk_node_;
  QTreeWidgetItem* item = node;
  for (auto k = walk_path_.rbegin(); known && k != walk_path_.rend(); ++k) {
    QTreeWidgetItem* const parent = item->parent() != nullptr ? item->parent() : root;
    known = item != root && *k < parent->childCount() && parent->child(*k) == item;
    item = parent;
  }
  // The check also fails when the path is shorter than node's depth, because the climb then stops
  // below the root. Starting from invisibleRootItem, the rebuilt path is empty.
  if (!known || item != root) {
    walk_path_.clear();
    for (item = node; item != root && item != nullptr;) {
      QTreeWidgetItem* const parent = item->parent() != nullptr ? item->parent() : root;
      walk_path_.insert(walk_path_.begin(), parent->indexOfChild(item));
      item = parent;
    }
  }
  walk_node_ = nullptr;
  // A node with children answers with its first child, one level deeper.
  if (node->childCount() > 0) {
    walk_path_.push_back(0);
    walk_node_ = node->child(0);
    return walk_node_;
  }
  // Otherwise the walk climbs until some ancestor has a next sibling. Example: path [1,0] under a
  // parent with one child pops to [1]; if the root has three children, the path becomes [2] and
  // root->child(2) is returned.
  for (item = node; !walk_path_.empty();) {
    QTreeWidgetItem* const parent = item->parent() != nullptr ? item->parent() : root;
    const int next = walk_path_.back() + 1;
    if (next < parent->childCount()) {
      walk_path_.back() = next;
      walk_node_ = parent->child(next);
      return walk_node_;
    }
    walk_path_.pop_back();
    item = parent;
  }
  return nullptr;
}

void TZULTreeView::BeginUpdate() {
  // Calls nest; only the outermost pair switches painting.
  if (update_count_++ == 0) setUpdatesEnabled(false);
}

void TZULTreeView::EndUpdate() {
  // An unmatched EndUpdate at zero does nothing. The final one drops the index, because nodes may
  // have changed while updates were off.
  if (update_count_ > 0 && --update_count_ == 0) {
    ForgetNodeIndex();
    setUpdatesEnabled(true);
  }
}

void TZULTreeView::ForgetNodeIndex() {
  node_index_.reset();
  // The cached unchecked-child positions hold child numbers that may no longer point at the same
  // children.
  unchecked_child_.clear();
}

const TZULTreeView::TNodeIndex& TZULTreeView::NodeIndex() {
  // The index is built on first use by a pre-order walk, so each vector lists nodes in tree order.
  // Items without a node are skipped.
  if (node_index_ == nullptr) {
    auto index = std::make_unique<TNodeIndex>();
    for (QTreeWidgetItem* item = GetNextNode(invisibleRootItem()); item != nullptr;
         item = GetNextNode(item)) {
      ++check_work_;
      const TZULTreeNode* const data = GetNode(item);
      if (data == nullptr) continue;
      index->ByInternalID[data->InternalID()].push_back(item);
      // Nodes without an identifier are equal to no node.
      if (data->DBInfo() != nullptr && !data->DBInfo()->ID.IsNull())
        index->ByID[IDText(item)].push_back(item);
    }
    node_index_ = std::move(index);
  }
  return *node_index_;
}

void TZULTreeView::LoadFromDataSet(TDataSet* DS, const std::string& ID,
                                   const std::string& PARENT_ID, const std::string& DESCRIPTION,
                                   const std::string& ADICIONAL_FIELD) {
  // A null or inactive dataset leaves the tree untouched.
  if (DS == nullptr || !DS->Active()) return;
  BeginUpdate();
  DS->DisableControls();
  try {
    clear();
    for (DS->First(); !DS->Eof(); DS->Next()) {
      TRecInfo info;
      info.ID = DS->FieldByName(ID)->Value();
      info.PARENT = DS->FieldByName(PARENT_ID)->Value();
      info.DESCRIPTION = DS->FieldByName(DESCRIPTION)->AsString();
      // A negative RecNo is stored as 0.
      info.RECORD_NO = static_cast<std::uint32_t>(std::max(0, DS->RecNo()));
      if (!ADICIONAL_FIELD.empty()) info.VALUE = DS->FieldByName(ADICIONAL_FIELD)->Value();
      DBItems.push_back(std::move(info));
    }
    BuildTree();
  } catch (...) {
    DBItems.clear();
    EndUpdate();
    DS->EnableControls();
    throw;
  }
  DBItems.clear();
  EndUpdate();
  DS->EnableControls();
}

// Unlike LoadFromDataSet, this reads from the cursor's current row to the end and sets no
// RECORD_NO.
void TZULTreeView::LoadFromDACSQL(TDACSQL* DS, const std::string& ID, const std::string& PARENT_ID,
                                  const std::string& DESCRIPTION,
                                  const std::string& ADICIONAL_FIELD) {
  if (DS == nullptr || !DS->Active()) return;
  BeginUpdate();
  try {
    clear();
    for (; !DS->Eof(); DS->Next()) {
      TRecInfo info;
      info.ID = DS->FieldByName(ID).AsVariant();
      info.PARENT = DS->FieldByName(PARENT_ID).AsVariant();
      info.DESCRIPTION = DS->FieldByName(DESCRIPTION).AsMemo();
      if (!ADICIONAL_FIELD.empty()) info.VALUE = DS->FieldByName(ADICIONAL_FIELD).AsVariant();
      DBItems.push_back(std::move(info));
    }
    BuildTree();
  } catch (...) {
    DBItems.clear();
    EndUpdate();
    throw;
  }
  DBItems.clear();
  EndUpdate();
}

void TZULTreeView::BuildTree() {
  const TRecInfoCompare compare = FSortFunction ? FSortFunction : DefaultCompare;
  // The stable sort keeps dataset order among rows that compare equal. A custom FSortFunction must
  // still group rows by PARENT in CompareVariants order, or AddChildren's lower_bound misses
  // children.
  std::stable_sort(DBItems.begin(), DBItems.end(),
                   [&](const TRecInfo& a, const TRecInfo& b) { return compare(a, b) < 0; });
  for (const TRecInfo& item : DBItems) {
    // Only rows with a Null parent become roots. A row whose parent matches no row's id is never
    // added.
    if (!item.PARENT.IsNull()) continue;
    auto info = std::make_unique<TDBNodeInfo>();
    info->ID = item.ID;
    info->RECORD_NO = item.RECORD_NO;
    info->VALUE = item.VALUE;
    TZULTreeNode* const node = Add(nullptr, item.DESCRIPTION, std::move(info));
    AddChildren(item, node);
  }
}

void TZULTreeView::AddChildren(const TRecInfo& item, TZULTreeNode* node) {
  // A row without an identifier is no row's parent (Null is no value, not one of them).
  if (item.ID.IsNull()) return;
  // The items are ordered by parent first: the children of an item lie together.
  const auto first = std::lower_bound(DBItems.begin(), DBItems.end(), item.ID,
                                      [](const TRecInfo& candidate, const Variant& id) {
                                        return CompareVariants(candidate.PARENT, id) < 0;
                                      });
  // Each row whose PARENT equals item.ID is a child, and all of them lie in one run.
  for (auto it = first; it != DBItems.end() && CompareVariants(it->PARENT, item.ID) == 0; ++it) {
    const TRecInfo& candidate = *it;
    // A candidate repeating an ancestor's id would recurse without end. Example: rows (1,null),
    // (2,1) and (1,2): under node 2, the candidate with id 1 matches ancestor 1, and the load
    // throws.
    for (QTreeWidgetItem* ancestor = node->VirtualNode->parent();
         ancestor != nullptr && !candidate.ID.IsNull(); ancestor = ancestor->parent()) {
      const TDBNodeInfo* info =
          GetNode(ancestor) != nullptr ? GetNode(ancestor)->DBInfo() : nullptr;
      if (info != nullptr && SameTreeId(info->ID, candidate.ID))
        throw Exception("Error loading tree.");
    }
    auto info = std::make_unique<TDBNodeInfo>();
    info->ID = candidate.ID;
    info->RECORD_NO = candidate.RECORD_NO;
    info->VALUE = candidate.VALUE;
    TZULTreeNode* const child = Add(node, candidate.DESCRIPTION, std::move(info));
    AddChildren(candidate, child);
  }
}

void TZULTreeView::Filter(const std::string& FilterString) {
  // The filter and each caption go through SearchFold, so they compare in the same folded form.
  const std::string filter = SearchFold(Trim(FilterString));
  BeginUpdate();
  FilterSiblings(invisibleRootItem(), filter);
  // Collapsing and then expanding everything opens every branch that the filter left shown.
  collapseAll();
  expandAll();
  EndUpdate();
}

bool TZULTreeView::FilterSiblings(QTreeWidgetItem* parent, const std::string& filter) {
  bool any = false;
  for (int i = 0; i < parent->childCount(); ++i) {
    QTreeWidgetItem* const node = parent->child(i);
    node->setHidden(true);
    const TZULTreeNode* data = GetNode(node);
    const std::string caption = SearchFold(data != nullptr ? data->Caption() : std::string());
    if (node->childCount() > 0) {
      node->setHidden(caption.find(filter) == std::string::npos);
      node->setHidden(!FilterSiblings(node, filter));
    } else {
      const bool parent_shown = node->parent() == nullptr || !node->parent()->isHidden();
      node->setHidden(
          !(filter.empty() || parent_shown || caption.find(filter) != std::string::npos));
    }
    any = any || !node->isHidden();
  }
  return any;
}

// This toggles rather than opens. Recursion toggles each descendant that has children, and leaves
// are untouched.
void TZULTreeView::Expand(QTreeWidgetItem* Node, bool Recursive) {
  if (Node == nullptr) return;
  Node->setExpanded(!Node->isExpanded());
  if (!Recursive) return;
  for (int i = 0; i < Node->childCount(); ++i)
    if (Node->child(i)->childCount() > 0) Expand(Node->child(i), true);
}

// Nodes above Node's level are expanded and walked into; nodes at its level are collapsed, and
// deeper ones are left alone. Node at level 2 opens levels 0 and 1.
void TZULTreeView::ExpandToNodeLevel(QTreeWidgetItem* Node) {
  if (Node == nullptr) return;
  const int level = Level(Node);
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* parent) {
    for (int i = 0; i < parent->childCount(); ++i) {
      QTreeWidgetItem* const child = parent->child(i);
      if (Level(child) < level) {
        child->setExpanded(true);
        walk(child);
      } else {
        child->setExpanded(false);
      }
    }
  };
  walk(invisibleRootItem());
}

Qt::CheckState TZULTreeView::CheckState(QTreeWidgetItem* node) {
  // The invisible root and detached items read as Unchecked.
  if (node == nullptr || node->treeWidget() == nullptr ||
      node == node->treeWidget()->invisibleRootItem())
    return Qt::Unchecked;
  return node->checkState(0);
}

void TZULTreeView::SetCheckState(QTreeWidgetItem* node, Qt::CheckState state) {
  if (node == nullptr || node == invisibleRootItem()) return;
  // Changes made here never fire DoChecked; CheckNodesOfID and PassToSameInternalID call it
  // themselves.
  ++silent_;
  node->setCheckState(0, state);
  --silent_;
}

bool TZULTreeView::IsDisabled(QTreeWidgetItem* node) {
  return node != nullptr && !(node->flags() & Qt::ItemIsEnabled);
}

TMarkDescription TZULTreeView::DescriptionOf(QTreeWidgetItem* node, bool markcheck,
                                             bool markstate) const {
  return {CheckState(node), IsDisabled(node), markcheck, markstate};
}

void TZULTreeView::DoChecked(QTreeWidgetItem* node) {
  // OnChecked is always called. Spreading follows only when FMarkChilds or FMarkParents is set and
  // the nesting stays under kMaxNotifyDepth.
  if (OnChecked) OnChecked(this, node);
  if (!(FMarkChilds || FMarkParents) || notify_depth_ >= kMaxNotifyDepth) return;
  ++notify_depth_;
  // The guard lowers the depth on every exit, exceptions included.
  struct TDepth {
    int& depth;
    ~TDepth() { --depth; }
  } depth{notify_depth_};
  const TUpdate update(*this);
  // Only the check state spreads; MarkState is false.
  const TMarkDescription desc{CheckState(node), IsDisabled(node), true, false};
  if (FMarkChilds) PassDown(node, desc, true);
  if (FMarkParents) PassUp(node, desc, true);
}

void TZULTreeView::PassDown(QTreeWidgetItem* node, const TMarkDescription& desc, bool recursive) {
  if (!desc.MarkCheck && !desc.MarkState) return;
  for (int i = 0; i < node->childCount(); ++i) {
    ++check_work_;
    QTreeWidgetItem* const child = node->child(i);
    // Grandchildren are set before their parent child. Disabled children keep their check state,
    // and each changed child passes its state to equal nodes.
    if (recursive && child->childCount() > 0) PassDown(child, desc, true);
    if (desc.MarkState) child->setDisabled(desc.Disabled);
    if (desc.MarkCheck && !IsDisabled(child)) SetCheckState(child, desc.CheckState);
    PassToEqualNodes(child);
  }
}

void TZULTreeView::PassUp(QTreeWidgetItem* node, TMarkDescription desc, bool recursive) {
  if (!desc.MarkCheck && !desc.MarkState) return;
  QTreeWidgetItem* const parent = node->parent();
  if (parent == nullptr || GetNode(parent) == nullptr) return;
  // A parent is checked only when no enabled child is unchecked. Because desc is a copy changed
  // here, once a parent turns Unchecked every ancestor above it does too. Example: two of three
  // children checked and the third just checked makes the parent Checked.
  if (desc.MarkCheck && desc.CheckState != Qt::Unchecked && HasUncheckedChild(parent))
    desc.CheckState = Qt::Unchecked;
  SetCheckState(parent, desc.CheckState);
  PassToEqualNodes(parent);
  if (recursive) PassUp(parent, desc, true);
}

bool TZULTreeView::HasUncheckedChild(QTreeWidgetItem* parent) {
  const auto is_unchecked = [parent](int i) {
    QTreeWidgetItem* const child = parent->child(i);
    return !IsDisabled(child) && child->checkState(0) == Qt::Unchecked;
  };
  const int count = parent->childCount();
  if (count == 0) return false;
  // The child found last time still answers while it stays unchecked; otherwise the search
  // goes on after it, so ticking siblings one by one looks at each of them about once.
  int& found = unchecked_child_[parent];
  if (found < count && is_unchecked(found)) {
    ++check_work_;
    return true;
  }
  for (int k = 1; k <= count; ++k) {
    ++check_work_;
    // The search starts after found and ends on it. With count 4 and found 1, it looks at 2, 3, 0
    // and then 1.
    const int i = (found + k) % count;
    if (is_unchecked(i)) {
      found = i;
      return true;
    }
  }
  return false;
}

void TZULTreeView::PassToEqualNodes(QTreeWidgetItem* node) {
  // With FUseInternalID set, nodes are matched by InternalID; otherwise by the ExactText of their
  // ID, skipping nodes without DBInfo or with a Null ID.
  if (FUseInternalID) {
    PassToSameInternalID(node);
    return;
  }
  if (!HasDBInfo(node) || GetNode(node)->DBInfo()->ID.IsNull()) return;
  CheckNodesOfID(IDText(node), CheckState(node), node);
}

void TZULTreeView::CheckNodesOfID(const std::string& id, Qt::CheckState state,
                                  QTreeWidgetItem* except) {
  const TUpdate update(*this);
  // Every other node of the id whose state differs is set and then notified, which can cascade
  // through DoChecked.
  const auto found = NodeIndex().ByID.find(id);
  if (found == NodeIndex().ByID.end()) return;
  // A copy: a notification may change the tree and so the index.
  const std::vector<QTreeWidgetItem*> nodes = found->second;
  for (QTreeWidgetItem* const node : nodes) {
    ++check_work_;
    if (node == except || CheckState(node) == state) continue;
    SetCheckState(node, state);
    DoChecked(node);
  }
}

void TZULTreeView::PassToSameInternalID(QTreeWidgetItem* node) {
  const TZULTreeNode* data = GetNode(node);
  if (data == nullptr) return;
  const Qt::CheckState state = CheckState(node);
  const bool disabled = IsDisabled(node);
  const TUpdate update(*this);
  const auto found = NodeIndex().ByInternalID.find(data->InternalID());
  if (found == NodeIndex().ByInternalID.end()) return;
  const std::vector<QTreeWidgetItem*> same = found->second;
  for (QTreeWidgetItem* const other : same) {
    ++check_work_;
    if (other == node) continue;
    // The disabled state is copied to every match, whether or not its check state differs.
    other->setDisabled(disabled);
    // Only a node whose state changes is notified, so nodes of one identifier that notify
    // each other come to rest.
    if (CheckState(other) == state) continue;
    SetCheckState(other, state);
    DoChecked(other);
  }
}

void TZULTreeView::Mark(const Variant& ID, Qt::CheckState CheckState) {
  // There is no node to skip, so every node of the id in another state is set and notified.
  if (!ID.IsNull()) CheckNodesOfID(ExactText(ID), CheckState, nullptr);
}

void TZULTreeView::MarkAsNode(QTreeWidgetItem* Node, bool markcheck, bool markstate,
                              bool Recursive) {
  if (Node == nullptr) return;
  const TUpdate update(*this);
  // Same-InternalID nodes are aligned whatever FUseInternalID says, then Node's state is passed
  // down.
  PassToSameInternalID(Node);
  PassDown(Node, DescriptionOf(Node, markcheck, markstate), Recursive);
}

void TZULTreeView::UpdateChildsNode(QTreeWidgetItem* Node, bool markcheck, bool markstate,
                                    bool Recursive) {
  if (Node == nullptr) return;
  const TUpdate update(*this);
  // This uses Node's current check and disabled state; markcheck and markstate choose what passes,
  // and with neither set nothing does.
  PassDown(Node, DescriptionOf(Node, markcheck, markstate), Recursive);
}

void TZULTreeView::UpdateParentsNode(QTreeWidgetItem* Node, bool markcheck, bool markstate,
                                     bool Recursive) {
  if (Node == nullptr) return;
  const TUpdate update(*this);
  PassUp(Node, DescriptionOf(Node, markcheck, markstate), Recursive);
}

}  // namespace imp
