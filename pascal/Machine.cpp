#include <pthread.h>

#include <new>
#include <string>

#include "pascal/Program.h"

namespace imp::pascal {

namespace {
constexpr std::uint64_t kCheckEvery = 4096;
// Stack kept free below a script's deepest call, for host routines and the library.
constexpr std::uintptr_t kStackReserve = 256u << 10;
constexpr std::uintptr_t kFallbackStack = 1u << 20;

// The frame address, not a local's: a local may live on a sanitizer's separate stack.
std::uintptr_t StackAddress() {
  return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

// How much of this thread's stack, below here, a script may use: calls nest in C++ calls.
std::uintptr_t UsableStack(std::uintptr_t here) {
  std::uintptr_t usable = kFallbackStack;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return usable;
  void* low = nullptr;
  std::size_t size = 0;
  if (pthread_attr_getstack(&attr, &low, &size) == 0) {
    const auto bottom = reinterpret_cast<std::uintptr_t>(low);
    const std::uintptr_t free = here > bottom ? here - bottom : 0;
    usable = free > 2 * kStackReserve ? free - kStackReserve : free / 2;
  }
  pthread_attr_destroy(&attr);
  return usable;
}
}  // namespace

TMachine::TMachine(const TLimits& limits) : limits_(limits) {}

void TMachine::Run(const TProgram& program) {
  stackBase_ = StackAddress();
  stackUsable_ = UsableStack(stackBase_);
  steps_ = 0;
  nextCheck_ = 0;
  Depth = 0;
  Globals.clear();
  objects_.clear();
  for (const TType* t : program.Globals) Globals.push_back(DefaultValue(t));
  Frame = nullptr;
  try {
    program.Main->Exec(*this);
  } catch (...) {
    throw ToScriptError(std::current_exception());
  }
}

void TMachine::EnterCall() {
  Tick();
  const std::uintptr_t here = StackAddress();
  const std::uintptr_t used = stackBase_ > here ? stackBase_ - here : 0;
  if (Depth >= limits_.MaxCallDepth || used > stackUsable_) {
    throw EScriptError(
        seRecursionLimit,
        "Recursion limit of " + std::to_string(limits_.MaxCallDepth) + " calls exceeded", false);
  }
  ++Depth;
}

std::int64_t TMachine::NewObject(std::unique_ptr<TScriptObject> object) {
  objects_.push_back(std::move(object));
  return static_cast<std::int64_t>(objects_.size());
}

TScriptObject& TMachine::ObjectOf(std::int64_t handle) {
  if (handle < 1 || handle > static_cast<std::int64_t>(objects_.size()) || !objects_[handle - 1])
    throw EScriptError(seException, "Access to a nil or freed object");
  return *objects_[handle - 1];
}

void TMachine::FreeObject(std::int64_t handle) {
  if (handle == 0) return;
  ObjectOf(handle);
  objects_[handle - 1].reset();
}

void TMachine::CheckLimits() {
  if (limits_.MaxSteps != 0 && steps_ >= limits_.MaxSteps)
    throw EScriptError(seStepLimit, "Step limit exceeded", false);
  if (limits_.Cancelled && steps_ != 0 && limits_.Cancelled())
    throw EScriptError(seCancelled, "Script cancelled", false);
  nextCheck_ = steps_ + kCheckEvery;
  if (limits_.MaxSteps != 0 && nextCheck_ > limits_.MaxSteps) nextCheck_ = limits_.MaxSteps;
}

EScriptError ToScriptError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const EScriptError& e) {
    return e;
  } catch (const EVariantError& e) {
    return EScriptError(seTypeMismatch, e.Message());
  } catch (const Exception& e) {
    return EScriptError(seException, e.Message());
  } catch (const std::bad_alloc&) {
    return EScriptError(seException, "Out of memory");
  } catch (const std::exception& e) {
    return EScriptError(seException, e.what());
  } catch (...) {
    return EScriptError(seInternalError, "Unknown error");
  }
}

}  // namespace imp::pascal
