#pragma once
// The lookup combo box with a drop-down window of its own: TZULDBLookupComboBaseForm is a
// frameless pop-up that unrolls below the control (or above it when there is no room), can
// be resized with its grip and carries a search box; TZULDBLookupBaseEx opens and closes it.
// Descendants create the window and fill it; the control owns it. Window thread only.
#include <QWidget>

#include "params/ZULDACDBLookupComboBox.h"

class QLabel;
class QLineEdit;

namespace imp {

class TZULDBLookupBaseEx;

class TZULDBLookupComboBaseForm : public QWidget {
  Q_OBJECT

 public:
  // A frameless pop-up window (no parent widget: it floats over the screen).
  explicit TZULDBLookupComboBaseForm(TZULDBLookupBaseEx* combo);
  ~TZULDBLookupComboBaseForm() override;

  int Top() const { return FTop; }
  void SetTop(int value);
  int Left() const { return FLeft; }
  void SetLeft(int value);
  // The real height, or the stored one while the real one is 0.
  int Height() const;
  void SetHeight(int value);
  int Width() const { return FWidth; }
  void SetWidth(int value);
  TZULDBLookupBaseEx* Combo() const { return FCombo; }
  bool ShowSearch() const { return FShowSearch; }
  void SetShowSearch(bool value);

  QWidget* PSearch() const { return PSearch_; }
  QLabel* IResize() const { return IResize_; }
  QLabel* ISearch() const { return ISearch_; }
  QLineEdit* ESearch() const { return ESearch_; }
  // The area above the search panel, where descendants put their list.
  QWidget* Body() const { return body_; }

  // Closing: the control's OnCloseUp, focus back to the control, hide, empty the search box.
  void CloseForm();
  // Puts grip and search box in place inside the search panel.
  void ArrangeSearchPanel();

 protected:
  // Escape closes; descendants add their keys after calling this.
  virtual void FormKeyUp(int key);
  void keyReleaseEvent(QKeyEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void IResizeMouseMove(QWidget* source, const QPoint& pos);

  int FLeft = 0;
  int FHeight = 0;
  int FTop = 0;
  int FWidth = 0;
  bool FShowSearch = true;
  TZULDBLookupBaseEx* FCombo;
  QWidget* body_;
  QWidget* PSearch_;
  QLabel* IResize_;
  QLabel* ISearch_;
  QLineEdit* ESearch_;
  bool closing_ = false;
};

class TZULDBLookupBaseEx : public TZULDACDBLookupComboBox {
  Q_OBJECT

 public:
  explicit TZULDBLookupBaseEx(QWidget* parent = nullptr);
  ~TZULDBLookupBaseEx() override;

  int DropDownWidth() const { return FDropDownWidth; }
  void SetDropDownWidth(int value);
  int DropDownHeight() const { return FDropDownHeight; }
  void SetDropDownHeight(int value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  TZULDBLookupComboBaseForm* ComboWindow() const { return FComboWindow; }

  void CloseUp(bool accept) override;
  void DropDown() override;
  // Whether the last drop-down opened upward.
  bool OpenedUpward() const { return opened_upward_; }

 protected:
  // The descendant's window; the control owns it from then on.
  void SetComboWindow(TZULDBLookupComboBaseForm* window);

 private:
  bool FReadOnly = false;
  TZULDBLookupComboBaseForm* FComboWindow = nullptr;
  int FDropDownHeight = 0;
  int FDropDownWidth = 0;
  bool opened_upward_ = false;
};

}  // namespace imp
