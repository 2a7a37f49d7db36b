#pragma once
// Messages made from a resource-string template and its arguments. The template is what a
// dictionary holds, so it is loaded (translated) through LoadResString first and formatted
// after; the finished text is not translated again.
#include <initializer_list>
#include <string>
#include <string_view>

#include "rtl/Variant.h"

namespace imp {

// Format of the loaded template; when a translation does not fit the arguments, the
// template itself is formatted.
std::string LoadResFmt(std::string_view templ, std::initializer_list<Variant> args);

// An exception of class E with the message LoadResFmt(templ, args):
//   throw CreateResFmt<EListError>("List index out of bounds (%d)", {index});
template <class E>
E CreateResFmt(std::string_view templ, std::initializer_list<Variant> args) {
  E error{std::string()};
  error.SetMessage(LoadResFmt(templ, args));
  return error;
}

}  // namespace imp
