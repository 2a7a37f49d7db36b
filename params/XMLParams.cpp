/*
 * Runs a modal parameter dialog whose editors a TXMLParamsLoader creates on PParams. Execute hands
 * the description text to the loader and calls FormShow, which builds and sizes the form and picks
 * the bottom buttons by form mode. A button handler then sets FPrintingDevice and closes the
 * dialog, and Execute reads values back into strLst only when that result is non-empty. The
 * template toolbar shows the names in FConfigurations and calls the host's OnLoadConfiguration and
 * OnSaveConfiguration handlers, and deleting a template is a save call with empty content.
 */
#include "params/XMLParams.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

#include "common/Dictionary.h"
#include "common/Helpers.h"
#include "common/MessageUi.h"
#include "common/ui/WaitCursor.h"
#include "common/ui/ZulTranslator.h"
#include "params/ParamIcons.h"
#include "params/ParamLayout.h"
#include "rtl/AsciiCase.h"
#include "rtl/StrUtils.h"

namespace imp {
namespace {

// The string is taken by its length, so the view need not end in a null character.
QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// With auto-default off, focus does not make a button the default; only buttons given setDefault
// react to Enter.
QPushButton* NewButton(QWidget* parent, const char* name, const char* caption, int left) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  PlaceControl(button, left, 10, 75, 25, akRight | akBottom);
  return button;
}

}  // namespace

// Custom hint plus title hint gives a title bar without close, minimise or maximise buttons.
TXMLParams::TXMLParams(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowStaysOnTopHint),
      XMLParamsLoader(std::make_unique<TXMLParamsLoader>()) {
  setObjectName("XMLParams");
  setWindowTitle(QApplication::applicationName());
  setFont(QFont("Tahoma", 8));
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  ToolBarParams = new QToolBar(this);
  ToolBarParams->setObjectName("ToolBarParams");
  ActionNewTemplate = new QAction(ParamIconOf(TParamIcon::Select), "", this);
  ActionNewTemplate->setObjectName("ActionNewTemplate");
  ActionNewTemplate->setToolTip("New template");
  ActionDelTemplate = new QAction(ParamIconOf(TParamIcon::Deselect), "", this);
  ActionDelTemplate->setObjectName("ActionDelTemplate");
  ActionDelTemplate->setToolTip("Delete template");
  ToolBarParams->addAction(ActionNewTemplate);
  ToolBarParams->addAction(ActionDelTemplate);
  CB_ParamConfs = new QComboBox(ToolBarParams);
  CB_ParamConfs->setObjectName("CB_ParamConfs");
  CB_ParamConfs->setFixedWidth(140);
  ToolBarParams->addWidget(CB_ParamConfs);
  // FormShow shows the toolbar only when the loader has parameters whose set can be saved.
  ToolBarParams->hide();
  connect(ActionNewTemplate, &QAction::triggered, this, [this] { ActionNewTemplateExecute(); });
  connect(ActionDelTemplate, &QAction::triggered, this, [this] { ActionDelTemplateExecute(); });
  connect(CB_ParamConfs, &QComboBox::activated, this, [this] { CB_ParamConfsChange(); });
  layout->addWidget(ToolBarParams);

  PParams = new QWidget(this);
  PParams->setObjectName("PParams");
  layout->addWidget(PParams, 1);

  // The bottom panel is fixed at 44 px; buttons at 256, 335 and 414, each 75 wide, end 5 px short
  // of its 494 px width.
  Panel = new QWidget(this);
  Panel->setObjectName("Panel");
  Panel->setFixedHeight(44);
  Panel->resize(494, 44);
  layout->addWidget(Panel);
  ComboBox = new QComboBox(Panel);
  ComboBox->setObjectName("ComboBox");
  ComboBox->setGeometry(0, 13, 145, 21);
  ComboBox->hide();
  BTN_Print = NewButton(Panel, "BTN_Print", "&Print", 256);
  BTN_Preview = NewButton(Panel, "BTN_Preview", "P&review", 335);
  BTN_Cancel = NewButton(Panel, "BTN_Cancel", "&Cancel", 414);
  BTN_Print->setDefault(true);
  connect(BTN_Print, &QPushButton::clicked, this, [this] { BTN_PrintClick(); });
  connect(BTN_Preview, &QPushButton::clicked, this, [this] { BTN_PreviewClick(); });
  connect(BTN_Cancel, &QPushButton::clicked, this, [this] { BTN_CancelClick(); });

  Translator = new TZulTranslator(this);
  Translator->setObjectName("Translator");
  Translator->SetSettings({";Hint;0;", ";Caption;0;"});

  // FormCreate: the loader hosts its editors on PParams.
  FConfigurations.SetSorted(true);
  XMLParamsLoader->SetParentControl(PParams);
  resize(494, 274);
  layout->activate();
}

TXMLParams::~TXMLParams() {
  // The editors go before the widgets that host them.
  XMLParamsLoader.reset();
}

// The wait cursor shows while the editors are built and read back, and the normal cursor while the
// user works.
std::string TXMLParams::Execute(TStringList& strLst, std::string_view defvalues) {
  TWaitCursor cursor;
  TStringList lines;
  lines.Assign(strLst);
  lines.SetLineBreak("\r\n");
  XMLParamsLoader->SetXMLParams(lines.Text());
  defaultvalues = std::string(defvalues);
  FormShow();
  cursor.Default();
  exec();
  cursor.Wait();
  // Cancel leaves strLst as it was.
  if (!FPrintingDevice.empty()) XMLParamsLoader->ReadParams(strLst);
  return FPrintingDevice;
}

void TXMLParams::FormShow() {
  XMLParamsLoader->SetDictionary(Translator->Dictionary());
  XMLParamsLoader->CreateControls();
  if (!defaultvalues.empty()) XMLParamsLoader->SetParamsConf(defaultvalues);
  const QSize area = XMLParamsLoader->Size();
  const int bar_height = ToolBarParams->sizeHint().height();
  // Loader area 400x300 gives a 420x350 form.
  resize(area.width() + 20, area.height() + 50);
  // Outside report mode, Print and the capability combo are hidden and Preview becomes the default
  // OK button.
  if (FFormMode != mdReport) {
    ComboBox->hide();
    BTN_Print->hide();
    BTN_Preview->setText(Q(TranslateString("&OK")));
    BTN_Preview->setDefault(true);
  } else {
    LoadCapabilities();
  }
  // The local height includes the toolbar: 350 plus a 25 px bar is 375, with a minimum of 205.
  int height = this->height();
  if (XMLParamsLoader->HasParamsToSaveConf()) {
    FillConfigurations();
    setMinimumSize(248, bar_height + 180);
    ToolBarParams->show();
    height += bar_height;
  } else {
    setMinimumSize(248, 180);
  }
  // The toolbar stays hidden unless both handlers are set, even after its height has been added.
  if (!OnLoadConfiguration || !OnSaveConfiguration) ToolBarParams->hide();
  resize(std::max(width(), minimumWidth()), std::max(height, minimumHeight()));
  if (const QScreen* screen = QApplication::primaryScreen()) {
    const QRect available = screen->geometry();
    // Centres on the primary screen: a 420 wide form on a 1920 wide screen goes to x (1920-420)>>1
    // = 750.
    move((available.width() - width()) >> 1, (available.height() - height) >> 1);
  }
  if (!XMLParamsLoader->ParamsCaption().empty())
    setWindowTitle(Q(XMLParamsLoader->ParamsCaption()));
  TZulDictionaries* registry = DictionaryRegistry();
  // Only the first active dictionary translates the form.
  for (int i = 0; registry != nullptr && i < registry->Count(); ++i) {
    TZulDictionary* dictionary = registry->GetItem(i);
    if (dictionary != nullptr && dictionary->Active()) {
      Translator->SetDictionary(dictionary);
      Translator->TranslateForm(this);
      break;
    }
  }
}

// Only the first top-level CAPABILITIES element is read; for each of its children the text of the
// first MIME child is added, so <MIME>application/pdf</MIME> adds "application/pdf".
void TXMLParams::LoadCapabilities() {
  // Without a capability list, or with text that does not parse, Print stays visible and the combo
  // hidden.
  if (FCapabilities == nullptr) return;
  ComboBox->clear();
  const auto root = xml::ParseXMLText(FCapabilities->Text(), false);
  if (root == nullptr) return;
  for (int i = 0; i < root->ChildCount(); ++i) {
    const xml::TXMLNode* top = root->Child(i);
    if (!AsciiSameText(top->token, "CAPABILITIES")) continue;
    for (int j = 0; j < top->ChildCount(); ++j) {
      const xml::TXMLNode* capability = top->Child(j);
      for (int k = 0; k < capability->ChildCount(); ++k) {
        const xml::TXMLNode* mime = capability->Child(k);
        if (AsciiSameText(mime->token, "MIME") && mime->ChildCount() > 0) {
          ComboBox->addItem(Q(mime->Child(0)->token));
          break;
        }
      }
    }
    break;
  }
  if (ComboBox->count() > 0) ComboBox->setCurrentIndex(0);
  BTN_Print->hide();
  // The combo moves right by Print's width, from x 0 to 75.
  ComboBox->move(ComboBox->x() + BTN_Print->width(), ComboBox->y());
  ComboBox->show();
  BTN_Preview->setText(Q(TranslateString("Open")));
  BTN_Preview->setDefault(true);
}

// No selection (-1) or an index past the list gives "".
std::string TXMLParams::SelectedConfiguration() const {
  const int index = CB_ParamConfs->currentIndex();
  return index >= 0 && index < FConfigurations.Count() ? FConfigurations[index] : std::string();
}

// The selection is read before clearing and restored by name; a name no longer listed leaves none
// selected.
void TXMLParams::FillConfigurations() {
  if (!XMLParamsLoader->HasParamsToSaveConf()) return;
  const std::string selected = SelectedConfiguration();
  CB_ParamConfs->clear();
  CB_ParamConfs->setCurrentText({});
  for (int i = 0; i < FConfigurations.Count(); ++i) CB_ParamConfs->addItem(Q(FConfigurations[i]));
  CB_ParamConfs->setCurrentIndex(selected.empty() ? -1 : FConfigurations.IndexOf(selected));
}

// The prompt starts with the current name; a cancelled prompt saves nothing. findText gives -1
// when the host did not add the name to Configurations.
void TXMLParams::ActionNewTemplateExecute() {
  if (!OnSaveConfiguration) return;
  try {
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, "New configuration...", "Name", QLineEdit::Normal,
                              Q(Trim(SelectedConfiguration())), &ok);
    if (!ok) return;
    OnSaveConfiguration(*this, name.toStdString(), XMLParamsLoader->GetParamsConf());
    FillConfigurations();
    CB_ParamConfs->setCurrentIndex(CB_ParamConfs->findText(name));
  } catch (const std::exception&) {
    // Template handlers drop their failures without a message.
  }
}

void TXMLParams::ActionDelTemplateExecute() {
  if (!OnSaveConfiguration) return;
  try {
    const std::string name = Trim(SelectedConfiguration());
    if (name.empty()) return;
    OnSaveConfiguration(*this, name, "");
    FillConfigurations();
    CB_ParamConfs->setCurrentIndex(-1);
  } catch (const std::exception&) {
    // Template handlers drop their failures without a message.
  }
}

// With no selection the load handler receives an empty name.
void TXMLParams::CB_ParamConfsChange() {
  if (!OnLoadConfiguration) return;
  try {
    std::string content;
    OnLoadConfiguration(*this, Trim(SelectedConfiguration()), content);
    XMLParamsLoader->SetParamsConf(content);
  } catch (const std::exception&) {
    // Template handlers drop their failures without a message.
  }
}

// The values are read only to catch errors; an exception is shown and false keeps the dialog open.
bool TXMLParams::ValuesReadable() {
  try {
    XMLParamsLoader->GetParamsValues();
    return true;
  } catch (const std::exception& e) {
    ShowCVMessage(TMsgType::mtError, "", "", "", &e);
    return false;
  }
}

void TXMLParams::BTN_PrintClick() {
  if (!ValuesReadable()) return;
  FPrintingDevice = "report/print";
  if (BTN_Print->isVisible() && BTN_Print->isEnabled()) BTN_Print->setFocus();
  accept();
}

void TXMLParams::BTN_PreviewClick() {
  if (!ValuesReadable()) return;
  // Plugin mode ignores the capability combo.
  if (FFormMode == mdPlugin) {
    FPrintingDevice = "report/plugin";
  } else {
    // A visible combo (report mode with capabilities) answers its chosen MIME text; otherwise the
    // answer is "report/preview".
    FPrintingDevice = ComboBox->isVisibleTo(this) ? ComboBox->currentText().toStdString()
                                                  : std::string("report/preview");
    if (BTN_Preview->isVisible() && BTN_Preview->isEnabled()) BTN_Preview->setFocus();
  }
  accept();
}

void TXMLParams::BTN_CancelClick() {
  // An empty result makes Execute skip ReadParams and return "".
  FPrintingDevice.clear();
  reject();
}

}  // namespace imp
