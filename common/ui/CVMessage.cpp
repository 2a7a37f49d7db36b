#include "common/ui/CVMessage.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "common/Helpers.h"

namespace imp {

namespace {

constexpr int kWidth = 404;
constexpr int kIconSize = 48;
constexpr int kBackMargin = 4;  // above and below the icon and the header
// The header panel beside the header: left margin, icon, spacing, right margin.
constexpr int kHeaderChrome = 6 + kIconSize + 20 + 6;
constexpr int kBottomHeight = 34;
constexpr int kMemoHeight = 150;
// What a title bar needs beside its text: the window icon, three buttons and margins.
constexpr int kTitleChrome = 120;
const char* const kRule = "==============================";

bool IsBlank(const std::string& s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) > 32) return false;
  }
  return true;
}

QString Tr(const char* text) { return QString::fromStdString(TranslateString(text)); }

QStyle::StandardPixmap KindPixmap(TMsgType type) {
  switch (type) {
    case TMsgType::mtInfo: return QStyle::SP_MessageBoxInformation;
    case TMsgType::mtWarning: return QStyle::SP_MessageBoxWarning;
    case TMsgType::mtError: break;
  }
  return QStyle::SP_MessageBoxCritical;
}

const char* KindCaption(TMsgType type) {
  switch (type) {
    case TMsgType::mtInfo: return "Information";
    case TMsgType::mtWarning: return "Warning";
    case TMsgType::mtError: break;
  }
  return "Error";
}

QRect AvailableGeometry(const QWidget& widget) {
  const QScreen* screen = widget.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The advance of the widest run of text without blanks: a path must not break.
int LongestWord(const QString& text, const QFont& font) {
  const QFontMetrics metrics(font);
  int widest = 0;
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  for (const QString& word : text.split(blanks, Qt::SkipEmptyParts)) {
    widest = std::max(widest, metrics.horizontalAdvance(word));
  }
  return widest;
}

}  // namespace

int TitleWidth(const QString& title) {
  QFont font = QApplication::font();
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(title) + kTitleChrome;
}

TCVMessageFRM::TCVMessageFRM(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
  setObjectName("CVMessageFRM");
  QFont font("Tahoma");
  font.setPixelSize(11);
  setFont(font);

  back_panel_ = new QWidget(this);
  back_panel_->setObjectName("PNBack");
  back_panel_->setFixedHeight(back_height_);
  icon_ = new QLabel(back_panel_);
  icon_->setObjectName("ImageIcon");
  icon_->setFixedSize(kIconSize, kIconSize);
  // A header taller than the screen allows scrolls instead of being cut.
  header_area_ = new QScrollArea(back_panel_);
  header_area_->setObjectName("LBMsgArea");
  header_area_->setFrameShape(QFrame::NoFrame);
  header_area_->setWidgetResizable(true);
  header_area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  header_label_ = new QLabel(header_area_);
  header_label_->setObjectName("LBMsg");
  header_label_->setWordWrap(true);
  header_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  header_label_->setTextFormat(Qt::PlainText);
  QFont large = font;
  large.setPixelSize(16);
  large.setBold(true);
  header_label_->setFont(large);
  header_area_->setWidget(header_label_);
  auto* back_layout = new QHBoxLayout(back_panel_);
  back_layout->setContentsMargins(6, kBackMargin, 6, kBackMargin);
  back_layout->setSpacing(20);
  back_layout->addWidget(icon_, 0, Qt::AlignTop);
  back_layout->addWidget(header_area_, 1);

  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("MemoMsg");
  memo_->setReadOnly(true);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  bottom_panel_ = new QWidget(this);
  bottom_panel_->setObjectName("Panel1");
  bottom_panel_->setFixedHeight(kBottomHeight);
  ok_ = new QPushButton(Tr("&OK"), bottom_panel_);
  ok_->setObjectName("BTNOk");
  ok_->setFixedSize(75, 25);
  // Enter presses OK wherever the focus is, also after the detail button was used.
  ok_->setDefault(true);
  more_ = new QPushButton(Tr("Detail") + " >>", bottom_panel_);
  more_->setObjectName("BTNMore");
  more_->setFixedSize(75, 25);
  more_->setAutoDefault(false);
  auto* bottom_layout = new QHBoxLayout(bottom_panel_);
  bottom_layout->setContentsMargins(0, 5, 8, 4);
  bottom_layout->setSpacing(6);
  bottom_layout->addStretch(1);
  bottom_layout->addWidget(ok_);
  bottom_layout->addWidget(more_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(back_panel_);
  layout->addWidget(memo_, 1);
  layout->addWidget(bottom_panel_);
  resize(kWidth, 294);

  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(more_, &QPushButton::clicked, this, [this] { ToggleDetail(); });

  SetMsgType(TMsgType::mtError);
}

void TCVMessageFRM::SetMsgType(TMsgType value) {
  type_ = value;
  icon_->clear();
  setWindowTitle(Tr(KindCaption(value)));
  icon_->setPixmap(style()->standardIcon(KindPixmap(value)).pixmap(48, 48));
}

void TCVMessageFRM::Prepare(const std::string& caption, const std::string& header,
                            const std::string& detail, const std::exception* e) {
  memo_->clear();
  if (!IsBlank(caption)) setWindowTitle(QString::fromStdString(caption));
  std::string shown = header;
  if (IsBlank(header)) shown = e != nullptr ? e->what() : detail;
  // Line breaks that end the message would only add blank lines below the header.
  QString header_text = QString::fromStdString(shown);
  while (header_text.endsWith('\n') || header_text.endsWith('\r')) header_text.chop(1);
  header_label_->setText(header_text);

  QStringList lines{kRule};
  if (type_ == TMsgType::mtError && e != nullptr) {
    lines << Tr("Error type: ") + QString::fromStdString(ExceptionClassName(*e));
  }
  lines << Tr("Message: ");
  if (!IsBlank(detail)) {
    lines << QString::fromStdString(detail);
  } else {
    lines << (e != nullptr ? QString::fromStdString(e->what()) : QString());
  }
  lines << kRule;
  memo_->setPlainText(lines.join('\n'));
}

void TCVMessageFRM::CVMessage(TMsgType, const std::string& caption, const std::string& header,
                              const std::string& detail, const std::exception* e) {
  try {
    Prepare(caption, header, detail, e);
    setVisible(false);
    try {
      exec();
    } catch (...) {
      close();
    }
  } catch (...) {
    // A message never raises into its caller.
  }
}

void TCVMessageFRM::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  const QString app = QGuiApplication::applicationDisplayName();
  const QString caption = windowTitle().trimmed();
  setWindowTitle(caption.isEmpty() ? app : app + " - " + windowTitle());
  FitToText();
  // The dialog always opens with the detail area closed.
  detail_open_ = true;
  memo_->show();
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  ToggleDetail();
  ok_->setFocus();
  activateWindow();
  raise();
}

void TCVMessageFRM::FitToText() {
  const QRect screen = AvailableGeometry(*this);
  const QString header = header_label_->text();
  // Wide enough for the longest word of the header and for the title, within the screen.
  const int widest = std::max(kWidth, screen.width() * 4 / 5);
  const int words = LongestWord(header, header_label_->font()) + kHeaderChrome + 4;
  const int width = std::min(std::max({kWidth, words, TitleWidth(windowTitle())}), widest);
  // As high as the header needs beside the icon, up to half the screen; beyond, it scrolls.
  const int text = header_label_->heightForWidth(width - kHeaderChrome);
  const int needed = std::max(kIconSize, text) + 2 * kBackMargin;
  const bool scrolls = needed > screen.height() / 2;
  header_area_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded
                                                   : Qt::ScrollBarAlwaysOff);
  back_height_ = scrolls ? screen.height() / 2 : needed;
  back_panel_->setFixedHeight(back_height_);
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  resize(width, height());
}

void TCVMessageFRM::ToggleDetail() {
  if (detail_open_) {
    detail_open_ = false;
    memo_->hide();
    more_->setText("&" + Tr("Detail") + " >>>");
    setFixedSize(width(), back_height_ + kBottomHeight);
    return;
  }
  detail_open_ = true;
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  more_->setText("&" + Tr("Simple") + " <<<");
  memo_->setMinimumHeight(kMemoHeight);
  memo_->show();
  resize(width(), back_height_ + kMemoHeight + kBottomHeight);
  memo_->setMinimumHeight(0);
}

void ShowCVMessageDialog(TMsgType type, const std::string& caption, const std::string& header,
                         const std::string& detail, const std::exception* e) {
  try {
    TCVMessageFRM form(QApplication::activeWindow());
    form.SetMsgType(type);
    form.CVMessage(type, caption, header, detail, e);
  } catch (...) {
    // A message never raises into its caller.
  }
}

void TQtMessageUi::ShowCVMessage(TMsgType type, const std::string& caption,
                                 const std::string& header, const std::string& detail,
                                 const std::exception* e) {
  ShowCVMessageDialog(type, caption, header, detail, e);
}

void TQtMessageUi::MessageBox(TMsgType type, const std::string& caption, const std::string& text,
                              const std::string& detail) {
  const QMessageBox::Icon icon = type == TMsgType::mtInfo      ? QMessageBox::Information
                                 : type == TMsgType::mtWarning ? QMessageBox::Warning
                                                               : QMessageBox::Critical;
  QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text),
                  QMessageBox::Ok, QApplication::activeWindow());
  if (!detail.empty()) box.setDetailedText(QString::fromStdString(detail));
  // The box sizes itself to its text only; a row as wide as the title keeps the title whole.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(TitleWidth(box.windowTitle()), 0, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  box.exec();
}

}  // namespace imp
