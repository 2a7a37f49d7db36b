#pragma once
// How core code reaches the user's message windows: the IMessageUi interface that each
// program installs at start-up (the Qt message dialog), and the free functions that forward
// to it. Without an installed interface the messages go to standard error.
#include <exception>
#include <string>
#include <string_view>

namespace imp {

enum class TMsgType { mtInfo, mtWarning, mtError };

class IMessageUi {
 public:
  virtual ~IMessageUi() = default;
  // The system's message dialog: caption (blank: the kind's caption), header (blank: the
  // exception's message, else the detail), detail and the exception being reported.
  virtual void ShowCVMessage(TMsgType type, const std::string& caption, const std::string& header,
                             const std::string& detail, const std::exception* e) = 0;
  // A plain message box with the kind's icon and an OK button; a detail text that is not
  // empty can be opened below the text.
  virtual void MessageBox(TMsgType type, const std::string& caption, const std::string& text,
                          const std::string& detail) = 0;
};

// Installs the interface (not owned; nullptr removes it). Set before other threads exist.
void SetMessageUi(IMessageUi* ui);
IMessageUi* MessageUi();

// Never raise into the caller.
void ShowCVMessage(TMsgType type, std::string_view caption, std::string_view header,
                   std::string_view detail, const std::exception* e = nullptr);
void ShowMessageBox(TMsgType type, std::string_view caption, std::string_view text,
                    std::string_view detail = {});

// The class name users see for an exception: imp::Exception's ClassName(), else "Exception".
std::string ExceptionClassName(const std::exception& e);

}  // namespace imp
