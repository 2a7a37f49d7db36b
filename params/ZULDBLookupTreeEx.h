#pragma once
// TZULDBLookupTreeEx: the lookup combo box whose drop-down window (TLookupTreeForm) shows
// the list rows as a tree (identifier, parent identifier, text) with a search box that
// filters it. The control owns the window; the window owns the tree. Window thread only.
#include <string>

#include "params/ZULDBLookupComboBase.h"

class QTreeWidgetItem;

namespace imp {

class TZULDBLookupTreeEx;
class TZULTreeView;

class TLookupTreeForm : public TZULDBLookupComboBaseForm {
  Q_OBJECT

 public:
  explicit TLookupTreeForm(TZULDBLookupTreeEx* combo);
  ~TLookupTreeForm() override;

  TZULTreeView* Tree() const { return Tree_; }
  bool SelectOnlyLeaf() const { return FSelectOnlyLeaf; }
  void SetSelectOnlyLeaf(bool value) { FSelectOnlyLeaf = value; }

  // Takes the node as the control's choice and closes (nothing for nullptr, or for a node
  // with children when SelectOnlyLeaf is set).
  void ChooseNode(QTreeWidgetItem* node);
  void TreeKeyPress(QChar key);
  void TreeMouseDown(QTreeWidgetItem* node);
  void Edit1Change();
  void Edit1KeyDown(int key);

 protected:
  void FormKeyUp(int key) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TZULDBLookupTreeEx* combo_;
  TZULTreeView* Tree_;
  bool FSelectOnlyLeaf = false;
};

class TZULDBLookupTreeEx : public TZULDBLookupBaseEx {
  Q_OBJECT

 public:
  explicit TZULDBLookupTreeEx(QWidget* parent = nullptr);
  ~TZULDBLookupTreeEx() override;

  TZULTreeView* Tree() const;
  TLookupTreeForm* TreeForm() const;
  const std::string& TreeKeyField() const { return FTreeKeyField; }
  void SetTreeKeyField(const std::string& value) { FTreeKeyField = value; }
  const std::string& TreeParentField() const { return FTreeParentField; }
  void SetTreeParentField(const std::string& value) { FTreeParentField = value; }
  const std::string& TreeTextField() const { return FTreeTextField; }
  void SetTreeTextField(const std::string& value) { FTreeTextField = value; }

  void Select(const Variant& Value);
  void LoadDataToTree();
  void DropDown() override;

 protected:
  void KeyDown(int key, Qt::KeyboardModifiers modifiers) override;

 private:
  std::string FTreeParentField;
  std::string FTreeTextField;
  std::string FTreeKeyField;
};

}  // namespace imp
