#pragma once
// The drop-down selection editors: one item of a list (TDACParamSingle, a lookup combo box
// with a grid) and one node of a tree (TDACParamDropDownTree, a lookup combo box with a
// tree). Each owns its in-memory list table, its data source and its control.
// Window thread only.
#include <QPointer>
#include <memory>

#include "params/BaseParam.h"
#include "params/ZULDBLookupComboBoxEx.h"
#include "params/ZULDBLookupTreeEx.h"

namespace imp {

class TDataSource;
class TZULMemTable;

class TDACParamSingle : public TBaseParam {
 public:
  explicit TDACParamSingle(QWidget* owner);
  ~TDACParamSingle() override;

  QWidget* Parent() const override;
  void SetParent(QWidget* parent) override;
  // Also the caption of the drop-down's column.
  void SetCaption(const std::string& value) override;
  // Adds the rows of the list or query; the first row becomes the choice.
  void SetValues(const Variant& value) override;
  // Chooses the row whose CODE is the value's text; nothing when there is none.
  void SetDefaultValue(const Variant& value) override;
  void SetHeight(int value) override;
  void SetEnabled(bool value) override;
  void SetShowSearch(bool value);
  // The key converted by the type of the query's first column; Null without a choice.
  Variant GetValue() override;
  std::string GetTextValues() override;
  std::string GetExpression() override;
  void Refresh() override;
  void SetFocus() override;

  TZULDBLookupComboBoxEx* ComboBox() const { return FComboBox; }
  TZULMemTable& Table() const { return *FMemData; }

 private:
  QPointer<TZULDBLookupComboBoxEx> FComboBox;
  std::unique_ptr<TZULMemTable> FMemData;
  std::unique_ptr<TDataSource> FLookupDataSource;
  QPointer<QWidget> FParent;
  bool FRealKey = false;  // the keys are reals (FFieldType says float)
};

class TDACParamDropDownTree : public TBaseParam {
 public:
  explicit TDACParamDropDownTree(QWidget* owner);
  ~TDACParamDropDownTree() override;

  QWidget* Parent() const override;
  void SetParent(QWidget* parent) override;
  // Adds the tree entries or query rows; the first root becomes the choice.
  void SetValues(const Variant& value) override;
  // Selects the node of that id.
  void SetDefaultValue(const Variant& value) override;
  void SetEnabled(bool value) override;
  Variant GetValue() override;
  std::string GetTextValues() override;
  std::string GetExpression() override;
  void SetFocus() override;

  TZULDBLookupTreeEx* LookupTree() const { return Tree; }
  TZULMemTable& Table() const { return *FMemData; }

 private:
  QPointer<TZULDBLookupTreeEx> Tree;
  std::unique_ptr<TZULMemTable> FMemData;
  std::unique_ptr<TDataSource> FLookupDataSource;
  QPointer<QWidget> FParent;
  bool FRealKey = false;  // the ids are reals (FFieldType says float)
};

// A lookup key converted by a list's first column type: whole numbers, floats, dates and
// times as such, every other type (texts, exact decimals) as the key's text; Null stays Null.
Variant KeyAsType(const Variant& key, TFieldType type);

}  // namespace imp
