#pragma once
// Resource strings: every user-visible text of the system (exception messages included)
// passes through LoadResString, which hands it to the loader that the translation layer
// installs when it starts; until then, and after it is gone, texts come back unchanged.
#include <string>
#include <string_view>

namespace imp {

using TResStringLoader = std::string (*)(std::string_view text);

// nullptr removes the loader.
void SetResStringLoader(TResStringLoader loader);
std::string LoadResString(std::string_view text);

}  // namespace imp
