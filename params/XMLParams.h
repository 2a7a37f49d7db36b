#pragma once
// TXMLParams: the parameter dialog. Execute builds the editors from a parameter-description
// XML text, shows them modally and answers the result text; on a non-empty answer the
// description's lines are replaced by the values struct. Templates (saved parameter sets)
// go through the host's events. One dialog object serves one Execute. Window thread only.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "params/XMLParamsLoader.h"
#include "rtl/StringList.h"

class QAction;
class QComboBox;
class QPushButton;
class QToolBar;

namespace imp {

class TZulTranslator;

enum TFormMode { mdReport, mdQuery, mdPlugin };

class TXMLParams : public QDialog {
 public:
  using TConfigurationSaveEvent = std::function<void(
      TXMLParams& sender, const std::string& confName, const std::string& confContent)>;
  using TConfigurationLoadEvent = std::function<void(
      TXMLParams& sender, const std::string& confName, std::string& confContent)>;

  explicit TXMLParams(QWidget* owner = nullptr);
  ~TXMLParams() override;

  // "" when cancelled, else the result text ("report/print", "report/preview", a
  // capability's MIME text or "report/plugin"); the lines of strLst are then the values
  // struct. Errors of the description leave it; the cursor is restored on every way out.
  std::string Execute(TStringList& strLst, std::string_view defvalues);

  TStringList* Capabilities() const { return FCapabilities; }
  void SetCapabilities(TStringList* value) { FCapabilities = value; }
  // The names of the saved sets (sorted); the host keeps it current.
  TStringList& Configurations() { return FConfigurations; }
  TFormMode FormMode() const { return FFormMode; }
  void SetFormMode(TFormMode value) { FFormMode = value; }
  std::int64_t ReportID() const { return FReportID; }
  void SetReportID(std::int64_t value) { FReportID = value; }
  TConfigurationSaveEvent OnSaveConfiguration;
  TConfigurationLoadEvent OnLoadConfiguration;

  TXMLParamsLoader& Loader() { return *XMLParamsLoader; }
  const std::string& PrintingDevice() const { return FPrintingDevice; }
  QPushButton* PrintButton() const { return BTN_Print; }
  QPushButton* PreviewButton() const { return BTN_Preview; }
  QPushButton* CancelButton() const { return BTN_Cancel; }
  QComboBox* CapabilitiesCombo() const { return ComboBox; }
  QComboBox* ConfigurationsCombo() const { return CB_ParamConfs; }
  QToolBar* ToolBar() const { return ToolBarParams; }
  QWidget* ParamsPanel() const { return PParams; }

  // What showing the dialog does: builds the editors, applies the saved set, sizes, centres
  // and translates the form. Execute runs it before the dialog opens.
  void FormShow();
  void BTN_PrintClick();
  void BTN_PreviewClick();
  void BTN_CancelClick();
  void ActionNewTemplateExecute();
  void ActionDelTemplateExecute();
  void CB_ParamConfsChange();

 private:
  // Reads every editor's value; a text that is no number is reported and keeps the dialog.
  bool ValuesReadable();
  void FillConfigurations();
  void LoadCapabilities();
  std::string SelectedConfiguration() const;

  std::string FPrintingDevice;
  std::string defaultvalues;
  TStringList* FCapabilities = nullptr;
  TStringList FConfigurations{false};
  TFormMode FFormMode = mdReport;
  std::int64_t FReportID = 0;
  std::unique_ptr<TXMLParamsLoader> XMLParamsLoader;

  QWidget* Panel;
  QComboBox* ComboBox;
  QPushButton* BTN_Print;
  QPushButton* BTN_Preview;
  QPushButton* BTN_Cancel;
  QWidget* PParams;
  QToolBar* ToolBarParams;
  QComboBox* CB_ParamConfs;
  QAction* ActionNewTemplate;
  QAction* ActionDelTemplate;
  TZulTranslator* Translator;
};

}  // namespace imp
