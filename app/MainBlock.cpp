#include "app/MainBlock.h"

#include <QApplication>
#include <QCoreApplication>
#include <csignal>
#include <exception>
#include <string>

#include "app/MainFrm.h"
#include "app/QtText.h"
#include "common/MessageUi.h"
#include "common/Settings.h"
#include "common/ui/CVMessage.h"
#include "common/ui/TextTranslator.h"
#include "export/ParamPrompt.h"
#include "params/ParamPromptDialog.h"
#include "rtl/ProcessLocale.h"
#include "script/Script.h"
#include "script/UAppUtils.h"

namespace imp {
namespace {

// Uninstalls the window interfaces before the application object goes.
class TInstalledInterfaces {
 public:
  TInstalledInterfaces() {
    SetMessageUi(&message_ui_);
    SetParamPrompt(&param_prompt_);
    SetProcessMessagesHook([] { QCoreApplication::processEvents(); });
  }
  ~TInstalledInterfaces() {
    SetProcessMessagesHook(nullptr);
    SetParamPrompt(nullptr);
    SetMessageUi(nullptr);
  }
  TInstalledInterfaces(const TInstalledInterfaces&) = delete;
  TInstalledInterfaces& operator=(const TInstalledInterfaces&) = delete;

 private:
  TQtMessageUi message_ui_;
  TXMLParamsPrompt param_prompt_;
};

}  // namespace

int RunMainBlock(int argc, char** argv, const TProgramProfile& profile) {
  // Under a file-size limit (ulimit -f) the kernel's SIGXFSZ would end the program without a
  // word and leave its temporary file; ignored, the write fails with EFBIG, which the writers
  // report ("File too large") after removing the temporary file.
  std::signal(SIGXFSZ, SIG_IGN);
  // The program reads no argument, so Qt gets none to act on (-style, -stylesheet, -platform,
  // -reverse...): only the program's name.
  int qt_argc = argc > 0 ? 1 : 0;
  QApplication application(qt_argc, argv);
  // QApplication takes the whole C locale from the desktop; the drivers need UTF-8 and C numbers.
  SetProgramCLocale();
  InstallTextTranslator(application);
  // The title CVMessage shows; no display name, which Qt would append to every caption.
  QApplication::setApplicationName(Q(profile.Title));
  SettingsLocation().IniInExeFolder = true;
  SettingsLocation().ApplicationTitle = profile.Title;
  const TInstalledInterfaces interfaces;
  try {
    TMainFrm window(profile);
    window.userparams = "";
    window.show();
    return QApplication::exec();
  } catch (const std::exception& e) {
    WriteLog(std::string("Exception: ") + e.what());
  } catch (...) {
    WriteLog("Exception: Unknown error");
  }
  return 1;
}

}  // namespace imp
