#include "common/ui/CVMessage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "rtl/Exception.h"

namespace imp {
namespace {

QString Memo(const TCVMessageFRM& form) {
  return form.findChild<QPlainTextEdit*>("MemoMsg")->toPlainText();
}
QString Header(const TCVMessageFRM& form) { return form.findChild<QLabel*>("LBMsg")->text(); }

const QString kRule = "==============================";

TEST(CVMessage, FillsCaptionHeaderAndDetail) {
  const EConvertError error("'x' is not a valid integer value");
  struct Case {
    const char* name;
    TMsgType type;
    std::string caption, header, detail;
    const std::exception* e;
    QString title, shown_header, memo;
  };
  const Case cases[] = {
      {"information with detail only", TMsgType::mtInfo, "", "", "the detail", nullptr,
       "IMP_TEST - Information", "the detail", kRule + "\nMessage: \nthe detail\n" + kRule},
      {"header only leaves the message line empty", TMsgType::mtWarning, "  ", "head", "", nullptr,
       "IMP_TEST - Warning", "head", kRule + "\nMessage: \n\n" + kRule},
      {"error with exception", TMsgType::mtError, "", "", "", &error, "IMP_TEST - Error",
       "'x' is not a valid integer value",
       kRule + "\nError type: EConvertError\nMessage: \n'x' is not a valid integer value\n" +
           kRule},
      {"caption replaces the kind's", TMsgType::mtInfo, "Script Message", "h", "d", &error,
       "IMP_TEST - Script Message", "h", kRule + "\nMessage: \nd\n" + kRule},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCVMessageFRM form;
    form.SetMsgType(c.type);
    form.Prepare(c.caption, c.header, c.detail, c.e);
    form.show();
    EXPECT_EQ(form.windowTitle(), c.title);
    EXPECT_EQ(Header(form), c.shown_header);
    EXPECT_EQ(Memo(form), c.memo);
  }
}

TEST(CVMessage, DetailAreaOpensClosedAndTogglesWithItsButton) {
  TCVMessageFRM form;
  form.SetMsgType(TMsgType::mtInfo);
  form.Prepare("", "h", "d", nullptr);
  form.show();
  auto* more = form.findChild<QPushButton*>("BTNMore");
  auto* memo = form.findChild<QPlainTextEdit*>("MemoMsg");
  EXPECT_FALSE(form.DetailOpen());
  EXPECT_FALSE(memo->isVisible());
  EXPECT_EQ(more->text(), "&Detail >>>");
  const int back = form.findChild<QWidget*>("PNBack")->height();
  EXPECT_EQ(form.height(), back + 34);
  // Closed: the window cannot be resized.
  EXPECT_EQ(form.minimumSize(), form.maximumSize());

  QTest::mouseClick(more, Qt::LeftButton);
  EXPECT_TRUE(form.DetailOpen());
  EXPECT_TRUE(memo->isVisible());
  EXPECT_EQ(more->text(), "&Simple <<<");
  EXPECT_EQ(form.height(), back + 150 + 34);
  EXPECT_NE(form.minimumSize(), form.maximumSize());

  QTest::mouseClick(more, Qt::LeftButton);
  EXPECT_FALSE(memo->isVisible());
  EXPECT_EQ(form.height(), back + 34);
}

TEST(CVMessage, EnterPressesOkAlsoAfterTheDetailButton) {
  TCVMessageFRM form;
  form.Prepare("", "h", "d", nullptr);
  form.show();
  auto* more = form.findChild<QPushButton*>("BTNMore");
  QTest::mouseClick(more, Qt::LeftButton);
  more->setFocus();
  QTest::keyClick(more, Qt::Key_Return);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // The key did not toggle the detail area.
  EXPECT_TRUE(form.DetailOpen());
}

// The header shows whole: no band below a short one, no word of a path broken, and a long one
// grows the window, or scrolls when it would not fit half the screen.
TEST(CVMessage, HeaderShowsWholeWithoutBlankBandOrBrokenPath) {
  const QString path = "\"/srv/imp/export/of/the/customer/crvnmart.000\"";
  QString long_text, huge_text;
  for (int i = 0; i < 12; ++i) long_text += "The record could not be written to the file. ";
  for (int i = 0; i < 200; ++i) huge_text += "The record could not be written to the file. ";
  struct Case {
    const char* name;
    QString header;
    bool scrolls;
  };
  const Case cases[] = {
      {"one line", "Database not defined", false},
      {"path", "Cannot create file " + path + ". Not a directory", false},
      {"long message", long_text, false},
      {"driver message ending in a line break",
       "connection to server at \"127.0.0.1\", port 26565 failed: FATAL:  database "
       "\"nosuchdb\" does not exist\n\nSQLSTATE : 08001\nNative error code: 101\n",
       false},
      {"message beyond half the screen", huge_text, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCVMessageFRM form;
    form.Prepare("", c.header.toStdString(), "", nullptr);
    form.show();
    const auto* label = form.findChild<QLabel*>("LBMsg");
    const auto* area = form.findChild<QScrollArea*>("LBMsgArea");
    const int back = form.findChild<QWidget*>("PNBack")->height();
    const int text = label->heightForWidth(label->width());
    EXPECT_GE(label->height(), text);
    // No blank band: the panel is as high as the icon or the text, with its margins.
    if (!c.scrolls) {
      EXPECT_EQ(back, std::max(48, text) + 8);
      EXPECT_GE(area->viewport()->height(), text);
    }
    EXPECT_EQ(area->verticalScrollBar()->maximum() > 0, c.scrolls);
    for (const QString& word : c.header.split(' ', Qt::SkipEmptyParts)) {
      EXPECT_LE(label->fontMetrics().horizontalAdvance(word), label->width()) << word.toStdString();
    }
  }
}

TEST(CVMessage, WindowIsWideEnoughForALongCaption) {
  TCVMessageFRM form;
  form.Prepare("A caption longer than the default width of the window", "h", "", nullptr);
  form.show();
  EXPECT_GE(form.width(), TitleWidth(form.windowTitle()));
}

TEST(CVMessage, ShowsModallyUntilOkOrEscape) {
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape);
    QString seen;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<TCVMessageFRM*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      seen = Header(*dialog);
      if (escape) {
        QTest::keyClick(dialog, Qt::Key_Escape);
      } else {
        QTest::mouseClick(dialog->findChild<QPushButton*>("BTNOk"), Qt::LeftButton);
      }
    });
    ShowCVMessageDialog(TMsgType::mtInfo, "Script Message", "hello", "hello", nullptr);
    EXPECT_EQ(seen, "hello");
  }
}

TEST(CVMessage, MessageUiShowsAPlainMessageBoxWideEnoughForItsTitle) {
  struct Case {
    const char* name;
    std::string detail;
  };
  const Case cases[] = {{"without detail", ""}, {"with the reason as detail", "no such host"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString text, detail;
    int width = 0, title_width = 0;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      text = box->windowTitle() + "|" + box->text();
      detail = box->detailedText();
      width = box->width();
      title_width = TitleWidth(box->windowTitle());
      box->accept();
    });
    TQtMessageUi ui;
    ui.MessageBox(TMsgType::mtInfo, "Information", "Success!", c.detail);
    EXPECT_EQ(text, "Information|Success!");
    EXPECT_EQ(detail.toStdString(), c.detail);
    EXPECT_GE(width, title_width);
  }
}

}  // namespace
}  // namespace imp
