#include "params/MultiParam.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <string_view>
#include <unordered_set>

#include "dac/ZULMemTable.h"
#include "params/DataSetFilter.h"
#include "params/DataSetTableModel.h"
#include "params/ListSources.h"
#include "params/ParamIcons.h"
#include "params/ParamLayout.h"
#include "rtl/AsciiCase.h"
#include "rtl/StrUtils.h"
#include "rtl/data/DataSource.h"

namespace imp {

// The grid's rows with the CHECKED column as an editable check box that posts at once.
class TCheckListModel : public TDataSetTableModel {
 public:
  explicit TCheckListModel(QObject* parent) : TDataSetTableModel(parent) {}

  // The view draws the check box; clicks and Space go through Toggle, on the whole cell.
  void Toggle(int row) {
    if (row < 0 || row >= rowCount()) return;
    const Variant value = Value(row, "CHECKED");
    const bool checked = !value.IsClear() && value.AsBoolean();
    setData(index(row, 0), checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (index.column() != 0) return TDataSetTableModel::data(index, role);
    if (role == Qt::CheckStateRole) {
      const Variant value = Value(index.row(), "CHECKED");
      return !value.IsClear() && value.AsBoolean() ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::DisplayRole) return {};
    return TDataSetTableModel::data(index, role);
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (index.column() != 0 || role != Qt::CheckStateRole) return false;
    // Only the row changes: the grid keeps its current row and scroll position.
    const bool checked = value.toInt() == Qt::Checked;
    PostRow(index.row(),
            [checked](TDataSet& table) { table.FieldByName("CHECKED")->SetAsBoolean(checked); });
    return true;
  }
};

namespace {

const TListLoad kMultiLoad{false, true, false};

// The codes a default lists, separated by ",", looked up in one step each: a code is listed
// when "," + code + "," occurs in "," + the trimmed text + ",".
class TListedCodes {
 public:
  explicit TListedCodes(std::string_view text) : listed_("," + Trim(text) + ",") {
    const std::string_view all(listed_);
    for (std::size_t start = 1; start < all.size();) {
      const std::size_t end = all.find(',', start);
      items_.insert(all.substr(start, end - start));
      start = end + 1;
    }
  }
  bool Holds(const std::string& code) const {
    // A code that holds a comma spans several items.
    if (code.find(',') != std::string::npos)
      return listed_.find("," + code + ",") != std::string::npos;
    return items_.contains(code);
  }

 private:
  const std::string listed_;
  std::unordered_set<std::string_view> items_;  // views into listed_
};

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

}  // namespace

TDACParamMulti::TDACParamMulti(QWidget* owner)
    : TBaseParam(owner),
      FMemData(std::make_unique<TZULMemTable>()),
      FLookupDataSource(std::make_unique<TDataSource>()) {
  TBaseParam::SetWidth(100);
  TBaseParam::SetHeight(100);
  // The button strip at the right of the caption.
  FButtonsPanel = new QWidget(FPanel);
  FButtonsPanel->setObjectName("ButtonsPanel");
  FTodos = StripButton(FButtonsPanel, 1, 1, 19, TParamIcon::Select, "AllButton");
  FNenhum = StripButton(FButtonsPanel, 21, 1, 19, TParamIcon::Deselect, "NoneButton");
  FInverte = StripButton(FButtonsPanel, 41, 1, 19, TParamIcon::Invert, "InvertButton");
  for (QToolButton* button : {FTodos.data(), FNenhum.data(), FInverte.data()})
    connect(button, &QToolButton::clicked, this,
            [this, button] { Guarded([this, button] { ButtonClick(button); }); });
  const int strip_width = FInverte->x() + FInverte->width() + 2;
  PlaceControl(FButtonsPanel, FPanel->width() - strip_width - 4,
               std::max(0, FLabel->y() + FLabel->height() - 14), strip_width, 21, akTop | akRight);
  FButtonsPanel->raise();
  FLabel->resize(FButtonsPanel->x() - 1, FLabel->height());
  UpdateAnchors(FLabel);

  // The search field under the grid.
  FFilterImage = new QLabel(FPanel);
  FFilterImage->setPixmap(ParamPixmap(TParamIcon::Search));
  FFilterImage->setAlignment(Qt::AlignCenter);
  PlaceControl(FFilterImage, 5, FPanel->height() - 24, 19, 19, akLeft | akBottom);
  FFilterEdit = new QLineEdit(FPanel);
  FFilterEdit->setObjectName("FilterEdit");
  const int search_left = FFilterImage->x() + FFilterImage->width() + 3;
  PlaceControl(FFilterEdit, search_left, FFilterImage->y() - 1, FPanel->width() - search_left - 5,
               21, akLeft | akRight | akBottom);

  OpenListTable(*FMemData, kMultiLoad);
  HideFromSearch();
  FLookupDataSource->SetDataSet(FMemData.get());

  FGrid = new QTableView(FPanel);
  FGrid->setObjectName("Grid");
  DBView = new TCheckListModel(FGrid);
  DBView->SetFieldNames({"CHECKED", "TEXT"});
  DBView->SetDataSource(FLookupDataSource.get());
  FGrid->setModel(DBView);
  FGrid->horizontalHeader()->hide();
  FGrid->verticalHeader()->hide();
  FGrid->setShowGrid(false);
  FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->horizontalHeader()->setMinimumSectionSize(30);
  FGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
  FGrid->horizontalHeader()->resizeSection(0, 30);
  FGrid->horizontalHeader()->setStretchLastSection(true);
  // The text column fits the view; a long text is cut, never scrolled sideways.
  FGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FGrid->setTextElideMode(Qt::ElideRight);
  FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + 4);
  const int grid_top = FButtonsPanel->y() + 1 + 19 - 1;
  PlaceControl(FGrid, 5, grid_top, FPanel->width() - 10,
               FPanel->height() - FFilterEdit->height() - grid_top - 8, kAnchorsAll);
  WatchExit(FGrid);
  FGrid->installEventFilter(this);
  connect(FGrid, &QTableView::clicked, this, [this](const QModelIndex& index) {
    if (index.column() == 0) Guarded([this, index] { DBView->Toggle(index.row()); });
  });
  FComponent = FGrid;

  FilterDataSet = new TDataSetFilter(this);
  FilterDataSet->SetDataSet(FMemData.get());
  FilterDataSet->SetFilterEdit(FFilterEdit);
  FilterDataSet->SetActive(true);

  FMoveUp = StripButton(FPanel, FPanel->width() - 25, 1, 20, TParamIcon::Up, "MoveUp");
  FMoveDown = StripButton(FPanel, FPanel->width() - 25, FGrid->height() / 2, 20, TParamIcon::Down,
                          "MoveDown");
  for (QToolButton* button : {FMoveUp.data(), FMoveDown.data()}) {
    button->resize(20, FGrid->height() / 2);
    SetAnchors(button, akTop | akRight | akBottom);
    button->hide();
  }
  // The grid's current row is the data set's current one when a row moves.
  const auto move = [this](int delta) {
    if (FGrid->currentIndex().isValid()) DBView->GotoRow(FGrid->currentIndex().row());
    SwapRows(delta);
  };
  connect(FMoveUp, &QToolButton::clicked, this, [move] { Guarded([move] { move(-1); }); });
  connect(FMoveDown, &QToolButton::clicked, this, [move] { Guarded([move] { move(1); }); });
  SetParent(owner);
}

TDACParamMulti::~TDACParamMulti() {
  delete FilterDataSet;
  delete FGrid.data();
  delete FButtonsPanel.data();
  delete FMoveUp.data();
  delete FMoveDown.data();
  delete FFilterEdit.data();
  delete FFilterImage.data();
  FLookupDataSource.reset();
  FMemData.reset();
}

QWidget* TDACParamMulti::Parent() const { return FPanel ? FPanel->parentWidget() : nullptr; }

void TDACParamMulti::SetParent(QWidget* parent) {
  FParent = parent;
  FPanel->setParent(parent);
  FPanel->setVisible(FVisible);
}

void TDACParamMulti::ArrangeControls() {
  const int label_bottom = FLabel->y() + FLabel->height();
  const int box_width = FPanel->width();
  const int box_height = FPanel->height();
  const int strip_width = FButtonsPanel->width();
  QRect grid;
  if (!FTransparent) {
    const int top = label_bottom + 5;
    grid = QRect(5, top, box_width - 9, box_height - top - 1);
    FButtonsPanel->move(box_width - strip_width - 2, FButtonsPanel->y());
    FLabel->resize(FShowButtons ? FButtonsPanel->x() - 1 : box_width - 2, FLabel->height());
  } else if (FShowButtons) {
    const int top = label_bottom + 5;
    grid = QRect(0, top, box_width, box_height - top - 1);
    FButtonsPanel->move(box_width - strip_width + 3, FButtonsPanel->y());
  } else {
    grid = QRect(0, 0, box_width, box_height - 5);
  }
  UpdateAnchors(FButtonsPanel);
  UpdateAnchors(FLabel);
  FFilterImage->setVisible(FShowSearch);
  FFilterEdit->setVisible(FShowSearch);
  grid.setHeight(FShowSearch ? box_height - grid.y() - FFilterEdit->height() - 8
                             : box_height - grid.y() - 5);
  if (grid.x() == 5) grid.setWidth(box_width - 10);
  PlaceControl(FGrid, grid.x(), grid.y(), grid.width(), grid.height(), kAnchorsAll);
}

void TDACParamMulti::SetVisible(bool value) {
  TBaseParam::SetVisible(value);
  FButtonsPanel->setVisible(FVisible && FShowButtons);
}

void TDACParamMulti::SetTransparent(bool value) {
  TBaseParam::SetTransparent(value);
  ArrangeControls();
}

void TDACParamMulti::SetShowButtons(bool value) {
  TBaseParam::SetShowButtons(value);
  FButtonsPanel->setVisible(FVisible && FShowButtons);
  ArrangeControls();
}

void TDACParamMulti::SetShowSearch(bool value) {
  TBaseParam::SetShowSearch(value);
  ArrangeControls();
}

void TDACParamMulti::SetWidth(int value) {
  TBaseParam::SetWidth(WidthBesideStrip(value, FButtonsPanel));
}

void TDACParamMulti::SetValues(const Variant& value) {
  TBaseParam::SetValues(value);
  if (value.VarType() == varBoolean) {
    SetAllChecked(value.AsBoolean() ? 1 : 0);
    FMemData->First();
    return;
  }
  FMemData->Close();
  FMemData->Open();
  HideFromSearch();
  LoadListSource(*this, VarToStr(value), *FMemData, kMultiLoad);
  if (!FMemData->IsEmpty()) FMemData->First();
}

void TDACParamMulti::HideFromSearch() {
  // The codes are not shown, and the check column shows a box, not its text ("True",
  // "False"): the search field looks only at what the rows show.
  FMemData->FieldByName("CODE")->Visible = false;
  FMemData->FieldByName("CHECKED")->Visible = false;
}

void TDACParamMulti::SetAllChecked(int mode) {
  const TControlsDisabled controls(*FMemData);
  for (FMemData->First(); !FMemData->Eof(); FMemData->Next()) {
    TField* checked = FMemData->FieldByName("CHECKED");
    const bool was = !checked->IsNull() && checked->AsBoolean();
    FMemData->Edit();
    checked->SetAsBoolean(mode < 0 ? !was : mode == 1);
    FMemData->Post();
  }
}

void TDACParamMulti::SetDefaultValue(const Variant& value) {
  TBaseParam::SetDefaultValue(value);
  if (FMemData->State() == dsEdit || FMemData->State() == dsInsert) FMemData->Post();
  if (value.IsClear()) {
    FMemData->First();
    return;
  }
  const std::string text = VarToStr(value);
  if (AsciiSameText(text, "ALL")) {
    SetAllChecked(1);
  } else if (AsciiSameText(text, "INVERT")) {
    SetAllChecked(-1);
  } else if (Trim(text).empty()) {
    SetAllChecked(0);
  } else {
    const TListedCodes listed(text);
    const TControlsDisabled controls(*FMemData);
    const TField* code = FMemData->FieldByName("CODE");
    TField* checked = FMemData->FieldByName("CHECKED");
    for (FMemData->First(); !FMemData->Eof(); FMemData->Next()) {
      FMemData->Edit();
      checked->SetAsBoolean(listed.Holds(code->AsString()));
      FMemData->Post();
    }
  }
  FMemData->First();
}

void TDACParamMulti::ButtonClick(QToolButton* button) {
  if (button == FTodos)
    SetDefaultValue(Variant("ALL"));
  else if (button == FNenhum)
    SetDefaultValue(Variant(false));
  else if (button == FInverte)
    SetDefaultValue(Variant("INVERT"));
  ControlExit();
}

void TDACParamMulti::SwapRows(int delta) {
  if (FMemData->IsEmpty()) return;
  const int position = FMemData->RecNo();
  const int other = position + delta;
  if (other < 1 || other > FMemData->RecordCount()) return;
  const char* const fields[] = {"CODE", "TEXT", "CHECKED"};
  std::vector<Variant> mine, theirs;
  for (const char* name : fields) mine.push_back(FMemData->FieldByName(name)->Value());
  FMemData->SetRecNo(other);
  for (const char* name : fields) theirs.push_back(FMemData->FieldByName(name)->Value());
  FMemData->Edit();
  for (int i = 0; i < 3; ++i) FMemData->FieldByName(fields[i])->SetValue(mine[i]);
  FMemData->Post();
  FMemData->SetRecNo(position);
  FMemData->Edit();
  for (int i = 0; i < 3; ++i) FMemData->FieldByName(fields[i])->SetValue(theirs[i]);
  FMemData->Post();
}

void TDACParamMulti::SetChangeOrder(bool value) {
  FChangeOrder = value;
  FMoveUp->setVisible(value);
  FMoveDown->setVisible(value);
  if (!value) return;
  PlaceControl(FGrid, FGrid->x(), FGrid->y(), FGrid->width() - 20, FGrid->height(), kAnchorsAll);
  const int half = FGrid->height() / 2;
  const int left = FGrid->x() + FGrid->width() + 2;
  PlaceControl(FMoveUp, left, FGrid->y(), 20, half, akTop | akRight | akBottom);
  PlaceControl(FMoveDown, left, FGrid->y() + half + 1, 20, half, akTop | akRight | akBottom);
}

void TDACParamMulti::SetEnabled(bool value) {
  TBaseParam::SetEnabled(value);
  FGrid->setEnabled(value);
  for (QToolButton* button : {FTodos.data(), FNenhum.data(), FInverte.data()})
    button->setEnabled(value);
}

Variant TDACParamMulti::GetValue() {
  FFilterEdit->clear();
  FMemData->SetFiltered(false);
  std::string codes;
  for (FMemData->First(); !FMemData->Eof(); FMemData->Next()) {
    const TField* checked = FMemData->FieldByName("CHECKED");
    if (!checked->IsNull() && checked->AsBoolean())
      codes += FMemData->FieldByName("CODE")->AsString() + ",";
  }
  if (!codes.empty()) codes.pop_back();
  return codes.empty() ? Variant::Null() : Variant(codes);
}

std::string TDACParamMulti::GetTextValues() {
  std::string text;
  bool first = true;
  for (FMemData->First(); !FMemData->Eof(); FMemData->Next(), first = false) {
    if (!first) text += ", ";
    text += FMemData->FieldByName("CODE")->AsString();
  }
  return text;
}

std::string TDACParamMulti::GetExpression() {
  const std::string text = Trim(VarToStr(GetValue()));
  if (text.empty()) return {};
  return FFieldName + " IN (" + text + " )";
}

bool TDACParamMulti::eventFilter(QObject* watched, QEvent* event) {
  // The event's type first: a grid being destroyed is no longer a table view, and its
  // pointer may not be taken as one.
  if (event->type() == QEvent::KeyPress && watched == FGrid &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
    Guarded([this] { DBView->Toggle(FGrid->currentIndex().row()); });
    return true;
  }
  return false;
}

void TDACParamMulti::Refresh() { SetValues(FValues); }

void TDACParamMulti::SetFocus() { FGrid->setFocus(); }

}  // namespace imp
