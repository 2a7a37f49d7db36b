#pragma once
// A message interface for tests: records every message instead of showing it.
#include <string>
#include <vector>

#include "common/MessageUi.h"

namespace imp {

class TRecordingMessageUi : public IMessageUi {
 public:
  struct TMessage {
    TMsgType Type = TMsgType::mtInfo;
    std::string Caption;
    std::string Header;  // the text of a plain message box
    std::string Detail;
    std::string ExceptionMessage;
    bool IsMessageBox = false;
  };

  void ShowCVMessage(TMsgType type, const std::string& caption, const std::string& header,
                     const std::string& detail, const std::exception* e) override {
    Messages.push_back({type, caption, header, detail, e != nullptr ? e->what() : "", false});
  }
  void MessageBox(TMsgType type, const std::string& caption, const std::string& text,
                  const std::string& detail) override {
    Messages.push_back({type, caption, text, detail, "", true});
  }

  std::vector<TMessage> Messages;
};

// Installs a recorder for the lifetime of the guard and restores the previous interface.
class TMessageUiGuard {
 public:
  explicit TMessageUiGuard(IMessageUi* ui) : previous_(MessageUi()) { SetMessageUi(ui); }
  ~TMessageUiGuard() { SetMessageUi(previous_); }
  TMessageUiGuard(const TMessageUiGuard&) = delete;
  TMessageUiGuard& operator=(const TMessageUiGuard&) = delete;

 private:
  IMessageUi* previous_;
};

}  // namespace imp
