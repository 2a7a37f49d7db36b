#include "common/MessageUi.h"

#include <iostream>

#include "rtl/Exception.h"

namespace imp {

namespace {

IMessageUi* g_message_ui = nullptr;

}  // namespace

void SetMessageUi(IMessageUi* ui) { g_message_ui = ui; }

IMessageUi* MessageUi() { return g_message_ui; }

void ShowCVMessage(TMsgType type, std::string_view caption, std::string_view header,
                   std::string_view detail, const std::exception* e) {
  try {
    if (g_message_ui != nullptr) {
      g_message_ui->ShowCVMessage(type, std::string(caption), std::string(header),
                                  std::string(detail), e);
      return;
    }
    std::cerr << caption << ": " << header << "\n" << detail << "\n";
  } catch (...) {
    // A message never raises into its caller.
  }
}

void ShowMessageBox(TMsgType type, std::string_view caption, std::string_view text,
                    std::string_view detail) {
  try {
    if (g_message_ui != nullptr) {
      g_message_ui->MessageBox(type, std::string(caption), std::string(text), std::string(detail));
      return;
    }
    std::cerr << caption << ": " << text << "\n";
    if (!detail.empty()) std::cerr << detail << "\n";
  } catch (...) {
    // A message never raises into its caller.
  }
}

std::string ExceptionClassName(const std::exception& e) {
  const auto* own = dynamic_cast<const Exception*>(&e);
  return own != nullptr ? own->ClassName() : "Exception";
}

}  // namespace imp
