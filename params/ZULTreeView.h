#pragma once
// TZULTreeView: a tree that builds itself from rows carrying an identifier, a parent
// identifier and a text (from a data set or a statement), filters its nodes by text and keeps
// check marks consistent between parents, children and nodes of the same identifier.
// Every node is a TZULTreeItem that owns its TZULTreeNode, which owns its data. The tree's
// invisible root item stands for the platform's root node. Window thread only.
#include <QFont>
#include <QIcon>
#include <QTreeWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "rtl/Variant.h"

namespace imp {

class TDataSet;
class TDACSQL;
class TZULTreeView;

// Base of what a node's Data holds; the node owns it.
class TNodeData {
 public:
  virtual ~TNodeData() = default;
};

// The data of every node made by a load.
class TDBNodeInfo : public TNodeData {
 public:
  Variant ID;
  std::uint32_t RECORD_NO = 0;
  Variant VALUE;
};

// One source row during a load.
struct TRecInfo {
  Variant ID;
  Variant PARENT;
  std::string DESCRIPTION;
  std::uint32_t RECORD_NO = 0;
  Variant VALUE;
};

class TZULTreeNode {
 public:
  explicit TZULTreeNode(QTreeWidgetItem* node) : VirtualNode(node) {}
  TZULTreeNode(const TZULTreeNode&) = delete;
  TZULTreeNode& operator=(const TZULTreeNode&) = delete;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& value);
  TNodeData* Data() const { return FData.get(); }
  void SetData(std::unique_ptr<TNodeData> value);
  // The data as a load made it, nullptr otherwise.
  TDBNodeInfo* DBInfo() const { return dynamic_cast<TDBNodeInfo*>(FData.get()); }
  const QFont& Font() const { return FFont; }
  void SetFont(const QFont& value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int value) { FImageIndex = value; }
  // Whether the node is disabled; writing disables or enables the node and all below it.
  bool ReadOnly() const;
  void SetReadOnly(bool value);
  std::int64_t InternalID() const { return FInternalID; }
  void SetInternalID(std::int64_t value);

  QTreeWidgetItem* const VirtualNode;

 private:
  std::string FCaption;
  std::unique_ptr<TNodeData> FData;
  QFont FFont;
  int FImageIndex = -1;
  std::int64_t FInternalID = 0;
};

// What a check change passes along: the state, whether the source node is disabled, and
// which of the two (check state, disabled state) to pass.
struct TMarkDescription {
  Qt::CheckState CheckState = Qt::Unchecked;
  bool Disabled = false;
  bool MarkCheck = false;
  bool MarkState = false;
};

using TRecInfoCompare = std::function<int(const TRecInfo&, const TRecInfo&)>;

class TZULTreeView : public QTreeWidget {
  Q_OBJECT

 public:
  explicit TZULTreeView(QWidget* parent = nullptr);
  ~TZULTreeView() override;

  bool MarkChilds() const { return FMarkChilds; }
  void SetMarkChilds(bool value) { FMarkChilds = value; }
  bool MarkParents() const { return FMarkParents; }
  void SetMarkParents(bool value) { FMarkParents = value; }
  bool UseInternalID() const { return FUseInternalID; }
  void SetUseInternalID(bool value) { FUseInternalID = value; }
  const TRecInfoCompare& SortFunction() const { return FSortFunction; }
  void SetSortFunction(TRecInfoCompare value) { FSortFunction = std::move(value); }
  // Check boxes on every node (the platform's check support option); new nodes take it.
  bool CheckSupport() const { return check_support_; }
  void SetCheckSupport(bool value);
  // Images by index for the nodes' ImageIndex.
  void SetImages(std::vector<QIcon> images) { images_ = std::move(images); }

  // Adds a node under parent (top level when nullptr) with the caption, the data and the
  // tree's font.
  TZULTreeNode* Add(TZULTreeNode* parent, const std::string& caption,
                    std::unique_ptr<TNodeData> obj = nullptr);
  // The node's TZULTreeNode, nullptr for the root or a foreign item.
  static TZULTreeNode* GetNode(QTreeWidgetItem* node);
  // The next node in tree order (depth first, hidden nodes included); nullptr at the end;
  // the root gives the first top-level node. Handed the node it answered last, it finds
  // the next one without searching among the siblings.
  QTreeWidgetItem* GetNextNode(QTreeWidgetItem* node) const;
  QTreeWidgetItem* RootNode() const { return invisibleRootItem(); }
  QTreeWidgetItem* GetFirst() const { return topLevelItemCount() ? topLevelItem(0) : nullptr; }

  // Replace the nodes by the rows of the source; "Error loading tree." on a cycle.
  void LoadFromDataSet(TDataSet* DS, const std::string& ID, const std::string& PARENT_ID,
                       const std::string& DESCRIPTION, const std::string& ADICIONAL_FIELD);
  void LoadFromDACSQL(TDACSQL* DS, const std::string& ID, const std::string& PARENT_ID,
                      const std::string& DESCRIPTION, const std::string& ADICIONAL_FIELD);

  void Filter(const std::string& FilterString);
  void Expand(QTreeWidgetItem* Node, bool Recursive);
  void ExpandToNodeLevel(QTreeWidgetItem* Node);

  // Check state of a node (Unchecked for the root); setting it raises no notification.
  static Qt::CheckState CheckState(QTreeWidgetItem* node);
  void SetCheckState(QTreeWidgetItem* node, Qt::CheckState state);
  static bool IsDisabled(QTreeWidgetItem* node);
  // The platform's checked notification for a node whose check state changed.
  virtual void DoChecked(QTreeWidgetItem* node);

  // Every node whose id has the key text (ExactText) of ID takes the state.
  void Mark(const Variant& ID, Qt::CheckState CheckState);
  void MarkAsNode(QTreeWidgetItem* Node, bool markcheck, bool markstate, bool Recursive);
  void UpdateChildsNode(QTreeWidgetItem* Node, bool markcheck, bool markstate, bool Recursive);
  void UpdateParentsNode(QTreeWidgetItem* Node, bool markcheck, bool markstate, bool Recursive);

  // An update suspends painting; check states passed along inside one share one index of
  // the nodes by identifier.
  void BeginUpdate();
  void EndUpdate();
  // An update for its lifetime.
  class TUpdate {
   public:
    explicit TUpdate(TZULTreeView& tree) : tree_(tree) { tree_.BeginUpdate(); }
    ~TUpdate() { tree_.EndUpdate(); }
    TUpdate(const TUpdate&) = delete;
    TUpdate& operator=(const TUpdate&) = delete;

   private:
    TZULTreeView& tree_;
  };

  // The nodes that passing check states along has looked at since the tree was made: a
  // measure of that work, read by tests.
  std::uint64_t CheckWork() const { return check_work_; }

  // The platform's checked event, raised by the checked notification.
  std::function<void(TZULTreeView*, QTreeWidgetItem*)> OnChecked;

 private:
  friend class TZULTreeItem;
  friend class TZULTreeNode;
  struct TNodeIndex;
  void BuildTree();
  void AddChildren(const TRecInfo& item, TZULTreeNode* node);
  bool FilterSiblings(QTreeWidgetItem* parent, const std::string& filter);
  void PassDown(QTreeWidgetItem* node, const TMarkDescription& desc, bool recursive);
  void PassUp(QTreeWidgetItem* node, TMarkDescription desc, bool recursive);
  // Whether an enabled child of parent is unchecked (in the normal unchecked state).
  bool HasUncheckedChild(QTreeWidgetItem* parent);
  void PassToEqualNodes(QTreeWidgetItem* node);
  void PassToSameInternalID(QTreeWidgetItem* node);
  // Gives the state to the nodes of the identifier text (but except), each one whose state
  // changes with its checked notification.
  void CheckNodesOfID(const std::string& id, Qt::CheckState state, QTreeWidgetItem* except);
  // The nodes by identifier text and by internal id, made when first needed in an update.
  const TNodeIndex& NodeIndex();
  void ForgetNodeIndex();
  TMarkDescription DescriptionOf(QTreeWidgetItem* node, bool markcheck, bool markstate) const;
  QIcon ImageOf(int index) const;

  std::vector<TRecInfo> DBItems;
  bool FMarkChilds = false;
  bool FMarkParents = false;
  bool FUseInternalID = false;
  TRecInfoCompare FSortFunction;
  bool check_support_ = false;
  std::vector<QIcon> images_;
  int update_count_ = 0;
  int silent_ = 0;        // check changes made by the tree itself raise no notification
  int notify_depth_ = 0;  // nesting of checked notifications
  std::uint64_t check_work_ = 0;
  std::unique_ptr<TNodeIndex> node_index_;
  // Per parent, the position of the child that HasUncheckedChild found unchecked last;
  // forgotten with the index of the nodes.
  std::unordered_map<QTreeWidgetItem*, int> unchecked_child_;
  // The child indexes from the root to the node that GetNextNode answered last.
  mutable QTreeWidgetItem* walk_node_ = nullptr;
  mutable std::vector<int> walk_path_;
};

}  // namespace imp
