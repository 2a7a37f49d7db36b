#include "rtl/ResString.h"

#include <atomic>

namespace imp {

namespace {
std::atomic<TResStringLoader> g_loader{nullptr};
}  // namespace

void SetResStringLoader(TResStringLoader loader) { g_loader.store(loader); }

std::string LoadResString(std::string_view text) {
  const TResStringLoader loader = g_loader.load();
  return loader != nullptr ? loader(text) : std::string(text);
}

}  // namespace imp
