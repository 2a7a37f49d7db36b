#pragma once
// TZULDBLookupComboBoxEx: the lookup combo box whose drop-down window (TLookupGridForm) shows
// the list rows in a grid, one column for each field of GridFields, headed by GridCaptions,
// filtered by the words of the search box. The control owns the window; the window owns the
// grid, its model and the filter. Window thread only.
#include <QStringList>
#include <string>

#include "params/ZULDBLookupComboBase.h"

class QTableView;

namespace imp {

class TDataSetFilter;
class TDataSetTableModel;
class TZULDBLookupComboBoxEx;

class TLookupGridForm : public TZULDBLookupComboBaseForm {
  Q_OBJECT

 public:
  explicit TLookupGridForm(TZULDBLookupComboBoxEx* combo);
  ~TLookupGridForm() override;

  QTableView* Grid() const { return Grid_; }
  TDataSetTableModel* GridDBTable() const { return GridDBTable_; }
  TDataSetFilter* Filter() const { return Filter_; }

  // Takes the grid's row as the control's choice and closes.
  void ChooseRow();
  void GridDBTableCellClick();
  void GridDBTableDblClick();
  void GridDBTableColumnHeaderClick();
  // Up or Down moves the focus into the grid (attached to no control, as in the form).
  void Edit1KeyUp(int key);

 protected:
  void FormKeyUp(int key) override;
  void showEvent(QShowEvent* event) override;

 private:
  TZULDBLookupComboBoxEx* combo_;
  QTableView* Grid_;
  TDataSetTableModel* GridDBTable_;
  TDataSetFilter* Filter_;
};

class TZULDBLookupComboBoxEx : public TZULDBLookupBaseEx {
  Q_OBJECT

 public:
  explicit TZULDBLookupComboBoxEx(QWidget* parent = nullptr);
  ~TZULDBLookupComboBoxEx() override;

  QTableView* Grid() const;
  TLookupGridForm* GridForm() const;
  const QStringList& GridCaptions() const { return FGridCaptions; }
  void SetGridCaptions(const QStringList& value) { FGridCaptions = value; }
  const std::string& GridFields() const { return FGridFields; }
  void SetGridFields(const std::string& value) { FGridFields = value; }
  bool ShowSearch() const { return FShowSearch; }
  void SetShowSearch(bool value) { FShowSearch = value; }

  void DropDown() override;

 private:
  void RebuildColumns();

  QStringList FGridCaptions;
  std::string FGridFields;
  bool FShowSearch = false;
};

}  // namespace imp
