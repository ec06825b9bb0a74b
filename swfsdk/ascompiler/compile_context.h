// TCompileContext: the state of ActionScript compilation for one movie:
// string table, class table, open scopes, include and class paths. One
// context is used by one thread at a time; separate contexts (separate
// movies) compile independently on separate threads.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "compile_unit.h"
#include "ident_table.h"
#include "string_table.h"

namespace sw {

class TFlashObject;
class TFlashMovie;

class TBaseCompileContext {
 public:
  explicit TBaseCompileContext(TFlashMovie* movie = nullptr) : Movie(movie) {}
  virtual ~TBaseCompileContext() = default;
  virtual void AddClassPath(const std::string& folder) = 0;
  virtual void AddIncludePath(const std::string& folder) = 0;

  TFlashMovie* Movie;  // the owning movie, if any
};

class TCompileContext : public TBaseCompileContext {
 public:
  // Flags.
  enum : int {
    cfRegisters = 1,        // place locals in registers
    cfDefineFunction2 = 2,  // emit DefineFunction2
    cfSwf4 = 4,             // SWF 4 mode: slash paths, no constant pool
  };

  // `swfVersion` is the version of the movie the scripts are for; it
  // selects the FP7 / FP8 / FP9 class folders.
  explicit TCompileContext(int swfVersion = 8, TFlashMovie* movie = nullptr);
  ~TCompileContext() override;
  TCompileContext(const TCompileContext&) = delete;
  TCompileContext& operator=(const TCompileContext&) = delete;

  // Scans `folder` for class files ("*.as"), recursively; subfolders give
  // package levels except FP7 / FP8 / FP9, which apply to SWF version 7,
  // 8 and up, and 9 and add no level.
  void AddClassPath(const std::string& folder) override;
  // Fails with "Include path "%s" not found." for a missing folder.
  void AddIncludePath(const std::string& folder) override;

  // Parses the script handed in by the caller into a new current unit; the
  // previous compilation ends first. Raises EActionCompileError (or the
  // scanner's error) on failure, after which nothing of it remains.
  TCompileUnit& ParseScript(std::string_view source,
                            TFlashObject* target = nullptr);
  // Parses the class file of every used class until no pass finds a new
  // one. A class file starting with a UTF-8 byte-order mark is read after it.
  void LoadUsedClasses();
  // Parses the class file of `info` unless it has been parsed in this
  // compilation or has no file.
  void LoadClass(TClassInfo& info);
  // Frees the current unit and the class units, forgets classes used or
  // defined by scripts but not compiled; the context can compile again.
  void EndCompilation();
  TCompileUnit* Unit() const { return unit_.get(); }

  // Reads the file an "#include" names: an absolute name directly, others
  // from the include paths in order. Fails with "Include file "%s" not
  // found.".
  std::string ReadIncludeFile(const std::string& name) const;

  // Scope operations used while parsing.
  TIdentTable* OpenScope(int kind);
  void CloseScope();
  // The innermost open scope, or the class table when none is open.
  TBaseIdentTable* CurrentScope();
  TIdentTable* CurrentIdentTable();  // null when none is open
  TIdentInfo* Declare(int name, int type);
  TClassInfo* DefineClass(int fullName);
  void AddAlias(int shortName, TClassInfo* info);
  TCompileUnit* ParsingUnit() const { return parsing_; }

  // Appends text to the compile message stream, if any.
  void Message(std::string_view text);
  bool Swf4Mode() const { return (Flags & cfSwf4) != 0; }

  TStringTable& Strings() { return strings_; }
  const TStringTable& Strings() const { return strings_; }
  TClassTable& Classes() { return classes_; }
  const std::vector<std::string>& IncludePaths() const { return includePaths_; }

  int Flags = cfRegisters | cfDefineFunction2;
  int SWFVersion;
  std::ostream* MessageStream = nullptr;
  // When false every "#include" fails as not found (used for untrusted
  // scripts that must not read files).
  bool IncludesEnabled = true;

 private:
  friend class TParseScopeGuard;
  void ParseUnit(TCompileUnit& unit, std::string_view source, int fileName);
  void ScanClassFolder(const std::string& folder, const std::string& prefix,
                       std::vector<std::string>& visited);

  TStringTable strings_;
  TClassTable classes_;
  std::vector<std::string> includePaths_;
  std::unique_ptr<TCompileUnit> unit_;
  TCompileUnit* parsing_ = nullptr;
  std::vector<TIdentTable*> scopes_;
};

}  // namespace sw
