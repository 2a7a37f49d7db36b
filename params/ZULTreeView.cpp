#include "params/ZULTreeView.h"

#include <algorithm>

#include "dac/DACComponents.h"
#include "dac/ZULMemTable.h"
#include "rtl/Exception.h"
#include "rtl/SearchFold.h"
#include "rtl/StrUtils.h"
#include "rtl/data/DataSet.h"

namespace imp {

// A tree node: owns its TZULTreeNode; a check change that the user makes (or any code
// through the item) reaches the tree's checked notification.
class TZULTreeItem : public QTreeWidgetItem {
 public:
  TZULTreeItem() : node(std::make_unique<TZULTreeNode>(this)) {}

  QVariant data(int column, int role) const override {
    if (role == Qt::DecorationRole && column == 0) {
      if (const auto* tree = dynamic_cast<const TZULTreeView*>(treeWidget()); tree != nullptr)
        return tree->ImageOf(node->ImageIndex());
    }
    return QTreeWidgetItem::data(column, role);
  }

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

int DefaultCompare(const TRecInfo& a, const TRecInfo& b) {
  const int parent = CompareVariants(a.PARENT, b.PARENT);
  if (parent != 0) return parent < 0 ? -1 : 1;
  return a.DESCRIPTION.compare(b.DESCRIPTION) < 0 ? -1 : (a.DESCRIPTION == b.DESCRIPTION ? 0 : 1);
}

std::string IDText(const QTreeWidgetItem* item) {
  const TZULTreeNode* node = TZULTreeView::GetNode(const_cast<QTreeWidgetItem*>(item));
  const TDBNodeInfo* info = node != nullptr ? node->DBInfo() : nullptr;
  return info != nullptr ? VarToStr(info->ID) : std::string();
}

bool HasDBInfo(QTreeWidgetItem* item) {
  const TZULTreeNode* node = TZULTreeView::GetNode(item);
  return node != nullptr && node->DBInfo() != nullptr;
}

int Level(const QTreeWidgetItem* item) {
  int level = 0;
  for (const QTreeWidgetItem* p = item->parent(); p != nullptr; p = p->parent()) ++level;
  return level;
}

void SetEnabledDeep(QTreeWidgetItem* item, bool enabled) {
  item->setDisabled(!enabled);
  for (int i = 0; i < item->childCount(); ++i) SetEnabledDeep(item->child(i), enabled);
}

}  // namespace

void TZULTreeNode::SetCaption(const std::string& value) {
  FCaption = value;
  VirtualNode->setText(0, QString::fromStdString(value));
}

void TZULTreeNode::SetFont(const QFont& value) {
  FFont = value;
  VirtualNode->setFont(0, value);
}

bool TZULTreeNode::ReadOnly() const { return TZULTreeView::IsDisabled(VirtualNode); }

void TZULTreeNode::SetReadOnly(bool value) { SetEnabledDeep(VirtualNode, !value); }

TZULTreeView::TZULTreeView(QWidget* parent) : QTreeWidget(parent) {
  setObjectName("ZULTreeView");
  setHeaderHidden(true);
  setColumnCount(1);
  FSortFunction = DefaultCompare;
}

TZULTreeView::~TZULTreeView() = default;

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

QIcon TZULTreeView::ImageOf(int index) const {
  if (index < 0 || index >= static_cast<int>(images_.size())) return {};
  return images_[static_cast<std::size_t>(index)];
}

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

TZULTreeNode* TZULTreeView::GetNode(QTreeWidgetItem* node) {
  auto* item = dynamic_cast<TZULTreeItem*>(node);
  return item != nullptr ? item->node.get() : nullptr;
}

QTreeWidgetItem* TZULTreeView::GetNextNode(QTreeWidgetItem* node) const {
  if (node == nullptr) return nullptr;
  if (node->childCount() > 0) return node->child(0);
  for (QTreeWidgetItem* item = node; item != nullptr && item != invisibleRootItem();) {
    QTreeWidgetItem* const parent =
        item->parent() != nullptr ? item->parent() : invisibleRootItem();
    const int index = parent->indexOfChild(item);
    if (index + 1 < parent->childCount()) return parent->child(index + 1);
    item = parent;
  }
  return nullptr;
}

void TZULTreeView::BeginUpdate() {
  if (update_count_++ == 0) setUpdatesEnabled(false);
}

void TZULTreeView::EndUpdate() {
  if (update_count_ > 0 && --update_count_ == 0) setUpdatesEnabled(true);
}

void TZULTreeView::LoadFromDataSet(TDataSet* DS, const std::string& ID,
                                   const std::string& PARENT_ID, const std::string& DESCRIPTION,
                                   const std::string& ADICIONAL_FIELD) {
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
  std::stable_sort(DBItems.begin(), DBItems.end(),
                   [&](const TRecInfo& a, const TRecInfo& b) { return compare(a, b) < 0; });
  for (const TRecInfo& item : DBItems) {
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
  // The items are ordered by parent first: the children of an item lie together.
  const auto first = std::lower_bound(DBItems.begin(), DBItems.end(), item.ID,
                                      [](const TRecInfo& candidate, const Variant& id) {
                                        return CompareVariants(candidate.PARENT, id) < 0;
                                      });
  for (auto it = first; it != DBItems.end() && CompareVariants(it->PARENT, item.ID) == 0; ++it) {
    const TRecInfo& candidate = *it;
    for (QTreeWidgetItem* ancestor = node->VirtualNode->parent(); ancestor != nullptr;
         ancestor = ancestor->parent()) {
      const TDBNodeInfo* info =
          GetNode(ancestor) != nullptr ? GetNode(ancestor)->DBInfo() : nullptr;
      if (info != nullptr && info->ID == Variant(candidate.ID.AsInt64()))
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
  const std::string filter = SearchFold(Trim(FilterString));
  BeginUpdate();
  FilterSiblings(invisibleRootItem(), filter);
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

void TZULTreeView::Expand(QTreeWidgetItem* Node, bool Recursive) {
  if (Node == nullptr) return;
  Node->setExpanded(!Node->isExpanded());
  if (!Recursive) return;
  for (int i = 0; i < Node->childCount(); ++i)
    if (Node->child(i)->childCount() > 0) Expand(Node->child(i), true);
}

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
  if (node == nullptr || node->treeWidget() == nullptr ||
      node == node->treeWidget()->invisibleRootItem())
    return Qt::Unchecked;
  return node->checkState(0);
}

void TZULTreeView::SetCheckState(QTreeWidgetItem* node, Qt::CheckState state) {
  if (node == nullptr || node == invisibleRootItem()) return;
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
  if (OnChecked) OnChecked(this, node);
  if (!(FMarkChilds || FMarkParents) || notify_depth_ >= kMaxNotifyDepth) return;
  ++notify_depth_;
  BeginUpdate();
  try {
    const TMarkDescription desc{CheckState(node), IsDisabled(node), true, false};
    if (FMarkChilds) PassDown(node, desc, true);
    if (FMarkParents) PassUp(node, desc, true);
  } catch (...) {
    EndUpdate();
    --notify_depth_;
    throw;
  }
  EndUpdate();
  --notify_depth_;
}

void TZULTreeView::PassDown(QTreeWidgetItem* node, const TMarkDescription& desc, bool recursive) {
  if (!desc.MarkCheck && !desc.MarkState) return;
  for (int i = 0; i < node->childCount(); ++i) {
    QTreeWidgetItem* const child = node->child(i);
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
  if (desc.MarkCheck) {
    for (int i = 0; i < parent->childCount(); ++i) {
      QTreeWidgetItem* const child = parent->child(i);
      if (!IsDisabled(child) && child->checkState(0) == Qt::Unchecked)
        desc.CheckState = Qt::Unchecked;
    }
  }
  SetCheckState(parent, desc.CheckState);
  PassToEqualNodes(parent);
  if (recursive) PassUp(parent, desc, true);
}

void TZULTreeView::PassToEqualNodes(QTreeWidgetItem* node) {
  if (FUseInternalID) {
    PassToSameInternalID(node);
    return;
  }
  if (!HasDBInfo(node)) return;
  const std::string id = IDText(node);
  const Qt::CheckState state = CheckState(node);
  for (QTreeWidgetItem* other = GetNextNode(invisibleRootItem()); other != nullptr;
       other = GetNextNode(other)) {
    if (other == node || !HasDBInfo(other) || IDText(other) != id || CheckState(other) == state)
      continue;
    SetCheckState(other, state);
    DoChecked(other);
  }
}

void TZULTreeView::PassToSameInternalID(QTreeWidgetItem* node) {
  const TZULTreeNode* data = GetNode(node);
  if (data == nullptr) return;
  const Qt::CheckState state = CheckState(node);
  const bool disabled = IsDisabled(node);
  for (QTreeWidgetItem* other = GetNextNode(invisibleRootItem()); other != nullptr;
       other = GetNextNode(other)) {
    const TZULTreeNode* other_data = GetNode(other);
    if (other == node || other_data == nullptr || other_data->InternalID() != data->InternalID())
      continue;
    other->setDisabled(disabled);
    // Only a node whose state changes is notified, so nodes of one identifier that notify
    // each other come to rest.
    if (CheckState(other) == state) continue;
    SetCheckState(other, state);
    DoChecked(other);
  }
}

void TZULTreeView::Mark(const Variant& ID, Qt::CheckState CheckState) {
  const std::string id = VarToStr(ID);
  for (QTreeWidgetItem* node = GetNextNode(invisibleRootItem()); node != nullptr;
       node = GetNextNode(node)) {
    if (!HasDBInfo(node) || IDText(node) != id || TZULTreeView::CheckState(node) == CheckState)
      continue;
    SetCheckState(node, CheckState);
    DoChecked(node);
  }
}

void TZULTreeView::MarkAsNode(QTreeWidgetItem* Node, bool markcheck, bool markstate,
                              bool Recursive) {
  if (Node == nullptr) return;
  PassToSameInternalID(Node);
  PassDown(Node, DescriptionOf(Node, markcheck, markstate), Recursive);
}

void TZULTreeView::UpdateChildsNode(QTreeWidgetItem* Node, bool markcheck, bool markstate,
                                    bool Recursive) {
  if (Node == nullptr) return;
  PassDown(Node, DescriptionOf(Node, markcheck, markstate), Recursive);
}

void TZULTreeView::UpdateParentsNode(QTreeWidgetItem* Node, bool markcheck, bool markstate,
                                     bool Recursive) {
  if (Node == nullptr) return;
  PassUp(Node, DescriptionOf(Node, markcheck, markstate), Recursive);
}

}  // namespace imp
