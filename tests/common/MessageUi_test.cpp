#include "common/MessageUi.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "common/RecordingMessageUi.h"
#include "rtl/Exception.h"

namespace imp {
namespace {

class TThrowingUi : public IMessageUi {
 public:
  void ShowCVMessage(TMsgType, const std::string&, const std::string&, const std::string&,
                     const std::exception*) override {
    throw std::runtime_error("window failed");
  }
  void MessageBox(TMsgType, const std::string&, const std::string&, const std::string&) override {
    throw EDatabaseError("window failed");
  }
};

TEST(MessageUi, ForwardsToTheInstalledInterface) {
  TRecordingMessageUi recorder;
  const TMessageUiGuard guard(&recorder);
  const EConvertError error("bad value");
  ShowCVMessage(TMsgType::mtError, "", "", "detail", &error);
  ShowMessageBox(TMsgType::mtInfo, "Information", "Success!");
  ASSERT_EQ(recorder.Messages.size(), 2u);
  EXPECT_EQ(recorder.Messages[0].Type, TMsgType::mtError);
  EXPECT_EQ(recorder.Messages[0].Detail, "detail");
  EXPECT_EQ(recorder.Messages[0].ExceptionMessage, "bad value");
  EXPECT_TRUE(recorder.Messages[1].IsMessageBox);
  EXPECT_EQ(recorder.Messages[1].Header, "Success!");
}

TEST(MessageUi, NeverRaisesIntoTheCaller) {
  TThrowingUi ui;
  const TMessageUiGuard guard(&ui);
  EXPECT_NO_THROW(ShowCVMessage(TMsgType::mtInfo, "c", "h", "d"));
  EXPECT_NO_THROW(ShowMessageBox(TMsgType::mtError, "Error", "text"));
}

TEST(MessageUi, ExceptionClassNames) {
  EXPECT_EQ(ExceptionClassName(EConvertError("x")), "EConvertError");
  EXPECT_EQ(ExceptionClassName(std::runtime_error("x")), "Exception");
}

}  // namespace
}  // namespace imp
