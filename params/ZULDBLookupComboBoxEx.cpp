#include "params/ZULDBLookupComboBoxEx.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

#include "common/Helpers.h"
#include "common/MessageUi.h"
#include "common/ui/WaitCursor.h"
#include "params/DataSetFilter.h"
#include "params/DataSetTableModel.h"
#include "params/GridHeight.h"
#include "rtl/StrUtils.h"
#include "rtl/data/DataSet.h"
#include "rtl/data/DataSource.h"

namespace imp {
namespace {

constexpr int kGridFormHeight = 265;
constexpr int kSearchPanelHeight = 23;
constexpr int kMaxRowsShown = 15;
constexpr double kScreenWidthShare = 1.3;

std::vector<std::string> SplitGridFields(const std::string& fields) {
  const char separator = fields.find(';') != std::string::npos ? ';' : ',';
  std::vector<std::string> result;
  if (fields.empty()) return result;
  std::size_t start = 0;
  while (start <= fields.size()) {
    const std::size_t end = std::min(fields.find(separator, start), fields.size());
    result.push_back(Trim(std::string_view(fields).substr(start, end - start)));
    start = end + 1;
  }
  return result;
}

template <class F>
void Guarded(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    ShowCVMessage(TMsgType::mtError, "", "", "", &e);
  }
}

}  // namespace

TLookupGridForm::TLookupGridForm(TZULDBLookupComboBoxEx* combo)
    : TZULDBLookupComboBaseForm(combo),
      combo_(combo),
      Grid_(new QTableView(Body())),
      GridDBTable_(new TDataSetTableModel(Grid_)),
      Filter_(nullptr) {
  setObjectName("LookupGridForm");
  resize(width(), kGridFormHeight);
  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Grid_);
  Grid_->setObjectName("Grid");
  GridDBTable_->setObjectName("GridDBTable");
  Grid_->setModel(GridDBTable_);
  Grid_->verticalHeader()->hide();
  Grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid_->setTabKeyNavigation(false);
  // FormCreate: the filter of the search box.
  Filter_ = new TDataSetFilter(this);
  Filter_->SetFilterEdit(ESearch());
  connect(Grid_, &QTableView::clicked, this,
          [this] { Guarded([this] { GridDBTableCellClick(); }); });
  connect(Grid_, &QTableView::doubleClicked, this,
          [this] { Guarded([this] { GridDBTableDblClick(); }); });
  connect(Grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this] { GridDBTableColumnHeaderClick(); });
}

TLookupGridForm::~TLookupGridForm() {
  delete Filter_;
  Filter_ = nullptr;
}

void TLookupGridForm::showEvent(QShowEvent* event) {
  TZULDBLookupComboBaseForm::showEvent(event);
  try {
    Filter_->SetDataSet(GridDBTable_->DataSet());
    Filter_->SetActive(true);
  } catch (const std::exception& e) {
    ShowCVMessage(TMsgType::mtError, "", "", "", &e);
  }
  const int current = GridDBTable_->CurrentRow();
  if (current >= 0) Grid_->selectRow(current);
  Grid_->setFocus();
}

void TLookupGridForm::ChooseRow() {
  const QModelIndex current = Grid_->currentIndex();
  const int row = current.isValid() ? current.row() : GridDBTable_->CurrentRow();
  if (row >= 0) {
    Grid_->selectRow(row);
    GridDBTable_->GotoRow(row);
  }
  ESearch()->clear();
  if (row >= 0) {
    const Variant key = GridDBTable_->Value(row, combo_->KeyField());
    if (!(key == combo_->KeyValue()) || key.IsNull() != combo_->KeyValue().IsNull()) {
      combo_->SetKeyValue(key);
      if (combo_->EditDataSet() != nullptr) {
        if (TField* field = combo_->Field(); field != nullptr) field->SetValue(key);
      }
      if (combo_->OnClick) combo_->OnClick(combo_);
    }
  }
  CloseForm();
}

void TLookupGridForm::FormKeyUp(int key) {
  TZULDBLookupComboBaseForm::FormKeyUp(key);
  if (key == Qt::Key_Return || key == Qt::Key_Enter) ChooseRow();
}

void TLookupGridForm::GridDBTableCellClick() {
  if (!ShowSearch() || ESearch()->text().isEmpty()) ChooseRow();
}

void TLookupGridForm::GridDBTableDblClick() {
  if (ShowSearch()) ChooseRow();
}

void TLookupGridForm::GridDBTableColumnHeaderClick() { Grid_->setSortingEnabled(true); }

void TLookupGridForm::Edit1KeyUp(int key) {
  if ((key == Qt::Key_Up || key == Qt::Key_Down) && Grid_->isEnabled() && Grid_->isVisible())
    Grid_->setFocus();
}

TZULDBLookupComboBoxEx::TZULDBLookupComboBoxEx(QWidget* parent) : TZULDBLookupBaseEx(parent) {
  setObjectName("ZULDBLookupComboBoxEx");
  setCursor(Qt::ArrowCursor);
  SetComboWindow(new TLookupGridForm(this));
}

TZULDBLookupComboBoxEx::~TZULDBLookupComboBoxEx() {
  if (ListSource() == nullptr) GridForm()->Filter()->SetDataSet(nullptr);
  // The window goes first, while the list data set that its filter holds still exists.
  delete GridForm();
}

TLookupGridForm* TZULDBLookupComboBoxEx::GridForm() const {
  return static_cast<TLookupGridForm*>(ComboWindow());
}

QTableView* TZULDBLookupComboBoxEx::Grid() const { return GridForm()->Grid(); }

void TZULDBLookupComboBoxEx::DropDown() {
  if (TDataSource* source = DataSource();
      source != nullptr && source->DataSet() != nullptr && !source->DataSet()->CanModify())
    return;
  TDataSetTableModel* const model = GridForm()->GridDBTable();
  if (model->DataSource() != ListSource()) {
    TWaitCursor wait;
    model->SetDataSource(ListSource());
    RebuildColumns();
  }
  TZULDBLookupBaseEx::DropDown();
}

void TZULDBLookupComboBoxEx::RebuildColumns() {
  TDataSetTableModel* const model = GridForm()->GridDBTable();
  TDataSet* const data_set = model->DataSet();
  if (data_set == nullptr) return;
  QTableView* const grid = Grid();
  GridForm()->SetShowSearch(FShowSearch);
  const std::vector<std::string> fields = SplitGridFields(FGridFields);
  grid->horizontalHeader()->show();
  grid->setShowGrid(true);
  if (fields.empty()) {
    model->SetCaptions({});
    model->SetFieldNames({});
    return;
  }
  QStringList captions;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    captions << (static_cast<qsizetype>(i) < FGridCaptions.size()
                     ? FGridCaptions[static_cast<qsizetype>(i)]
                     : QString::fromStdString(TranslateString(fields[i])));
  }
  model->SetCaptions(captions);
  model->SetFieldNames(fields);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid->resizeColumnsToContents();
  if (DropDownWidth() == 0) {
    int sum = 0;
    for (int c = 0; c < model->columnCount(); ++c) sum += grid->columnWidth(c) + 2;
    const QScreen* const screen = this->screen();
    const int screen_width = screen != nullptr ? screen->geometry().width() : sum;
    const int width = std::max(
        static_cast<int>(std::min<long>(sum, std::lround(screen_width / kScreenWidthShare))),
        this->width());
    SetDropDownWidth(width);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  }
  if (model->columnCount() == 1) {
    grid->horizontalHeader()->hide();
    grid->setShowGrid(false);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  }
  const int rows = std::min(data_set->RecordCount(), kMaxRowsShown);
  int height = SetGridHeightByRows(grid, rows);
  if (GridForm()->ShowSearch()) height += kSearchPanelHeight;
  if (height > 0) ComboWindow()->SetHeight(height);
}

}  // namespace imp
