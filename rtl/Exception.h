#pragma once
// The exception family of the system. what() is the exact user-visible text and can be
// changed after construction (callers append suffixes); ClassName() gives the name users
// see in "Error type: " lines. A message is a resource string: it passes through
// LoadResString when the exception is made.
#include <exception>
#include <string>
#include <utility>

#include "rtl/ResString.h"

namespace imp {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(LoadResString(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const noexcept { return message_; }
  void SetMessage(std::string message) { message_ = std::move(message); }
  virtual const char* ClassName() const noexcept { return "Exception"; }

 private:
  std::string message_;
};

#define IMP_DECLARE_EXCEPTION(Name, Base)                             \
  class Name : public Base {                                          \
   public:                                                            \
    using Base::Base;                                                 \
    const char* ClassName() const noexcept override { return #Name; } \
  };

IMP_DECLARE_EXCEPTION(EDatabaseError, Exception)
IMP_DECLARE_EXCEPTION(EConvertError, Exception)
IMP_DECLARE_EXCEPTION(EListError, Exception)
IMP_DECLARE_EXCEPTION(EOSError, Exception)
IMP_DECLARE_EXCEPTION(EInOutError, Exception)
IMP_DECLARE_EXCEPTION(EStreamError, Exception)
IMP_DECLARE_EXCEPTION(EFCreateError, EStreamError)
IMP_DECLARE_EXCEPTION(EFOpenError, EStreamError)
IMP_DECLARE_EXCEPTION(EAssertionFailed, Exception)
IMP_DECLARE_EXCEPTION(EComponentError, Exception)
IMP_DECLARE_EXCEPTION(EVariantError, Exception)

#undef IMP_DECLARE_EXCEPTION

// Silent exception: unwinds without a message to the user.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EAbort"; }
};

// A check that holds in every build; raises EAssertionFailed with the given text.
inline void Assert(bool condition, const char* message) {
  if (!condition) throw EAssertionFailed(message);
}

}  // namespace imp
