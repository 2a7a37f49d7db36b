#pragma once
// TCVMessageFRM: the system's modal message box with a kind icon and caption, a header in
// large print and a detail area opened and closed by a button; ShowCVMessageDialog shows one
// message and never raises. TQtMessageUi installs it (and plain message boxes) for core code.
#include <QDialog>
#include <QString>
#include <exception>
#include <string>

#include "common/MessageUi.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QWidget;

namespace imp {

// The width a window needs for its title to show whole beside the title bar's buttons.
int TitleWidth(const QString& title);

class TCVMessageFRM : public QDialog {
  Q_OBJECT

 public:
  explicit TCVMessageFRM(QWidget* parent = nullptr);

  TMsgType MsgType() const { return type_; }
  // Sets the kind's caption and icon.
  void SetMsgType(TMsgType value);

  // Fills the window from the values (the kind is the one already set) without showing it.
  void Prepare(const std::string& caption, const std::string& header, const std::string& detail,
               const std::exception* e);
  // Prepare, then show modally; failures are swallowed.
  void CVMessage(TMsgType type, const std::string& caption, const std::string& header,
                 const std::string& detail, const std::exception* e);
  // Opens or closes the detail area (the BTNMore button).
  void ToggleDetail();
  bool DetailOpen() const { return detail_open_; }

 protected:
  void showEvent(QShowEvent* event) override;
  // Escape and the close box end the dialog as OK does.
  void reject() override { accept(); }

 private:
  // Sizes the window to its header and title: no word cut, no blank band, nothing clipped.
  void FitToText();

  int back_height_ = 100;
  QWidget* back_panel_;
  QLabel* icon_;
  QScrollArea* header_area_;
  QLabel* header_label_;
  QPlainTextEdit* memo_;
  QWidget* bottom_panel_;
  QPushButton* ok_;
  QPushButton* more_;
  TMsgType type_ = TMsgType::mtError;
  bool detail_open_ = true;
};

// Shows one message in a TCVMessageFRM centred on the active window; never raises.
void ShowCVMessageDialog(TMsgType type, const std::string& caption, const std::string& header,
                         const std::string& detail, const std::exception* e);

// The message interface of the programs: the dialog above and QMessageBox.
class TQtMessageUi : public IMessageUi {
 public:
  void ShowCVMessage(TMsgType type, const std::string& caption, const std::string& header,
                     const std::string& detail, const std::exception* e) override;
  // A QMessageBox; a detail text goes to its detail part.
  void MessageBox(TMsgType type, const std::string& caption, const std::string& text,
                  const std::string& detail) override;
};

}  // namespace imp
