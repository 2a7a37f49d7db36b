#pragma once
// The Pascal Script engine for hosts: register constants, types and routines from their
// declaration texts, compile a script, run it. Host routines exchange Variants and records
// of Variants. One engine is used by one thread; scripts have no file, process or network access.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <utility>

#include "rtl/Variant.h"

namespace imp {

namespace pascal {
struct TProgram;
class TLibrary;
}  // namespace pascal

struct TScriptMessage {
  int Row = 0;
  int Col = 0;
  std::string Text;
  // "[Error] (Row:Col): Text"
  std::string ToString() const;
};

// Codes 1..127: 1 internal, 2 index out of range, 3 type mismatch, 4 division by zero,
// 5 floating point error, 6 exception from a library or host routine, 7 raised by the script,
// 8 recursion limit, 9 step limit, 10 cancelled.
struct TScriptRuntimeError {
  int Code = 0;
  int Row = 0;
  int Col = 0;
  std::string Text;
};

// A record crossing to or from the host: its fields in declaration order.
class TScriptRecord {
 public:
  TScriptRecord() = default;
  TScriptRecord(std::vector<std::string> names, std::vector<Variant> values)
      : names_(std::move(names)), values_(std::move(values)) {}
  std::size_t FieldCount() const { return values_.size(); }
  const std::string& FieldName(std::size_t i) const { return names_.at(i); }
  Variant& Field(std::size_t i) { return values_.at(i); }
  // By name, letter case ignored; Exception "Unknown field 'X'" when there is none.
  Variant& operator[](std::string_view name);
  // The field holds no value: a script that reads it stops with this message (a run-time
  // error of code 6), while its other fields read as usual.
  void SetFault(std::string_view name, std::string message);
  // The message of a field set with SetFault; empty for the others.
  const std::string& Fault(std::size_t i) const;

 private:
  std::size_t IndexOf(std::string_view name) const;
  std::vector<std::string> names_;
  std::vector<Variant> values_;
  std::vector<std::string> faults_;  // empty, or one per field
};

// One call of a host routine. Writing to a var parameter's Arg changes the script's variable.
class TScriptCall {
 public:
  std::size_t ArgCount() const { return args_.size(); }
  Variant& Arg(std::size_t i) { return args_.at(i); }
  TScriptRecord& RecordArg(std::size_t i) { return records_.at(i); }
  void SetResult(Variant v) { result_ = std::move(v); }
  // A function returning a record fills this; it starts with the fields' zero values.
  TScriptRecord& ResultRecord() { return resultRecord_; }

 private:
  friend class TPascalScript;
  std::vector<Variant> args_;
  std::vector<TScriptRecord> records_;
  Variant result_;
  TScriptRecord resultRecord_;
};

using THostRoutine = std::function<void(TScriptCall&)>;

struct TScriptOptions {
  bool AllowNoBegin = false;  // statements may follow the declarations without 'begin'
  bool AllowNoEnd = false;    // the text may end without the final 'end.'
  bool ShortCircuit = true;   // Boolean 'and'/'or' stop at the operand that decides
};

struct TScriptLimits {
  int MaxCallDepth = 1000;
  std::uint64_t MaxSteps = 0;       // loop turns and calls; 0 means no limit
  std::function<bool()> Cancelled;  // asked every few thousand steps
};

class TPascalScript {
 public:
  TPascalScript();
  ~TPascalScript();
  TPascalScript(const TPascalScript&) = delete;
  TPascalScript& operator=(const TPascalScript&) = delete;

  // Registration raises Exception for a bad declaration or a name already taken; a
  // constant registered again takes the new value.
  void AddConstant(std::string_view name, const Variant& value);
  void AddType(std::string_view name, std::string_view declaration);
  void AddRoutine(std::string_view declaration, THostRoutine routine);

  // False on compile errors; Messages() lists them with their positions.
  bool Compile(std::string_view source);
  const std::vector<TScriptMessage>& Messages() const { return messages_; }
  const std::string& ProgramName() const { return programName_; }

  // Runs the compiled program; false on a run-time error, described by LastError().
  bool Execute();
  const TScriptRuntimeError& LastError() const { return lastError_; }

  TScriptOptions Options;
  TScriptLimits Limits;

 private:
  std::unique_ptr<pascal::TLibrary> host_;  // its parent is the shared standard library
  std::shared_ptr<pascal::TProgram> program_;
  std::vector<TScriptMessage> messages_;
  std::string programName_;
  TScriptRuntimeError lastError_;
};

}  // namespace imp
