/*
 * Each call builds an ownerless dialog on the stack in report mode. The dialog is destroyed when
 * the call returns.
 */
#include "params/ParamPromptDialog.h"

#include "params/XMLParams.h"

namespace imp {

std::string TXMLParamsPrompt::Execute(TStringList& params, std::string_view defValues) {
  TXMLParams dialog(nullptr);
  dialog.SetFormMode(mdReport);
  return dialog.Execute(params, defValues);
}

}  // namespace imp
