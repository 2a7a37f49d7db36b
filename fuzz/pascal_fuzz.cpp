// The Pascal Script compiler and interpreter: any text as a script, run with a step limit
// when it compiles. The first byte picks the host options.
#include "fuzz/FuzzInput.h"
#include "pascal/PascalScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // Compile and Execute report failures through their results: an exception that escapes
  // them is a finding too.
  imp::TPascalScript script;
  script.Options.AllowNoBegin = (data[0] & 1) != 0;
  script.Options.AllowNoEnd = (data[0] & 2) != 0;
  script.Options.ShortCircuit = (data[0] & 4) == 0;
  // The host's own call depth limit, with its stack check; a step limit ends endless loops.
  script.Limits.MaxSteps = 20000;
  if (script.Compile(imp::fuzz::AsText(data + 1, size - 1))) (void)script.Execute();
  return 0;
}
