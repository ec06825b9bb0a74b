/*
 * Holds the state of one compilation: the include folders, the class table filled from class-path
 * folders, the scope stack used while a unit is parsed, and the parsed units. ParseScript ends any
 * previous compilation, then parses a new script. LoadUsedClasses and LoadClass parse class files
 * on demand, each in its own unit. Scopes can be opened only inside ParseUnit, since `parsing_` is
 * set just there. EndCompilation, which the destructor also runs, drops all units and scopes,
 * clears the used flag of uncompiled classes and removes transient classes that were never
 * compiled.
 */
#include "compile_context.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "compile_error.h"
#include "parser.h"

namespace fs = std::filesystem;

namespace sw {

namespace {

// Reads the whole file as bytes. Failing to open it raises std::runtime_error, not
// EActionCompileError.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open file \"" + path.string() + "\".");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// An error while checking counts as no file.
bool IsRegularFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// "lib" becomes "lib/", while "lib/" is kept as it is.
std::string WithDelimiter(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

TCompileContext::TCompileContext(int swfVersion, TFlashMovie* movie)
    : TBaseCompileContext(movie), SWFVersion(swfVersion), classes_(strings_) {}

TCompileContext::~TCompileContext() { EndCompilation(); }

void TCompileContext::Message(std::string_view text) {
  if (MessageStream) MessageStream->write(text.data(), static_cast<std::streamsize>(text.size()));
}

void TCompileContext::AddIncludePath(const std::string& folder) {
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec))
    throw EActionCompileError(
        FormatMessage("Include path \"%s\" not found.", folder.c_str()));
  // File names are case-sensitive here, so the path keeps its case.
  std::string path = WithDelimiter(folder);
  // A folder is added once; the order of addition is the search order.
  if (std::find(includePaths_.begin(), includePaths_.end(), path) ==
      includePaths_.end())
    includePaths_.push_back(path);
}

void TCompileContext::AddClassPath(const std::string& folder) {
  std::vector<std::string> visited;
  ScanClassFolder(folder, "", visited);
}

// Each ".as" file (extension in any case) declares a class named prefix plus stem:
// "mx/core/View.as" reached with prefix "mx.core." defines "mx.core.View". Files come before
// subfolders, both sorted by path. FP7, FP8 and FP9 subfolders keep the prefix and are scanned
// only at SWF 7, at 8 or above, and at 9 respectively.
void TCompileContext::ScanClassFolder(const std::string& folder,
                                      const std::string& prefix,
                                      std::vector<std::string>& visited) {
  std::error_code ec;
  // Linked folders may form cycles; each real folder is scanned once.
  fs::path real = fs::canonical(folder, ec);
  if (ec) {
    // A folder that cannot be resolved goes to AddIncludePath, which raises the not-found error
    // unless it is a directory.
    AddIncludePath(folder);  // reports the missing folder
    return;
  }
  if (std::find(visited.begin(), visited.end(), real.string()) != visited.end())
    return;
  visited.push_back(real.string());

  std::vector<fs::directory_entry> entries;
  // A listing error ends the listing silently and keeps the entries read so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec))
    entries.push_back(*it);
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path() < b.path(); });

  for (const auto& entry : entries) {
    std::error_code fe;
    if (!entry.is_regular_file(fe)) continue;
    std::string ext = entry.path().extension().string();
    if (strcasecmp(ext.c_str(), ".as") != 0) continue;
    std::string name = prefix + entry.path().stem().string();
    TClassInfo* info = classes_.DefineClass(strings_.Intern(name));
    info->FilePath = entry.path().string();
    // Classes from a class path are not transient, so EndCompilation keeps them.
    info->Transient = false;
  }
  AddIncludePath(folder);

  for (const auto& entry : entries) {
    std::error_code fe;
    if (!entry.is_directory(fe)) continue;
    std::string name = entry.path().filename().string();
    const char* n = name.c_str();
    if (strcasecmp(n, "FP7") == 0) {
      if (SWFVersion == 7) ScanClassFolder(entry.path().string(), prefix, visited);
    } else if (strcasecmp(n, "FP8") == 0) {
      if (SWFVersion >= 8) ScanClassFolder(entry.path().string(), prefix, visited);
    } else if (strcasecmp(n, "FP9") == 0) {
      if (SWFVersion == 9) ScanClassFolder(entry.path().string(), prefix, visited);
    } else {
      ScanClassFolder(entry.path().string(), prefix + name + ".", visited);
    }
  }
}

// Backslashes become slashes. A name starting with "/" is read directly; any other name is tried
// in each include folder in order, and the first regular file wins. Disabled includes and an empty
// name also end in the not-found error.
std::string TCompileContext::ReadIncludeFile(const std::string& name) const {
  if (IncludesEnabled && !name.empty()) {
    std::string file = name;
    std::replace(file.begin(), file.end(), '\\', '/');
    if (file[0] == '/') {
      if (IsRegularFile(file)) return ReadFile(file);
    } else {
      for (const auto& folder : includePaths_) {
        fs::path path = fs::path(folder) / file;
        if (IsRegularFile(path)) return ReadFile(path);
      }
    }
  }
  throw EActionCompileError(
      FormatMessage("Include file \"%s\" not found.", name.c_str()));
}

// Valid only during ParseUnit. The new scope's parent is the current scope, or the class table
// when no scope is open.
TIdentTable* TCompileContext::OpenScope(int kind) {
  TIdentTable* scope = parsing_->NewScope(kind, CurrentScope());
  scopes_.push_back(scope);
  return scope;
}

void TCompileContext::CloseScope() {
  if (!scopes_.empty()) scopes_.pop_back();
}

TBaseIdentTable* TCompileContext::CurrentScope() {
  if (scopes_.empty()) return &classes_;
  return scopes_.back();
}

TIdentTable* TCompileContext::CurrentIdentTable() {
  return scopes_.empty() ? nullptr : scopes_.back();
}

TIdentInfo* TCompileContext::Declare(int name, int type) {
  return CurrentScope()->Declare(name, type);
}

// A class first seen while parsing is transient and is removed at EndCompilation unless compiled.
// A known class keeps its flag.
TClassInfo* TCompileContext::DefineClass(int fullName) {
  bool known = classes_.Find(fullName) != nullptr;
  TClassInfo* info = classes_.DefineClass(fullName);
  if (!known) info->Transient = true;
  return info;
}

void TCompileContext::AddAlias(int shortName, TClassInfo* info) {
  TBaseIdentTable* scope = CurrentScope();
  scope->Add(std::make_unique<TAliasInfo>(shortName, info, scope->Kind, scope));
}

// `parsing_` and the scope stack are reset after both success and failure.
void TCompileContext::ParseUnit(TCompileUnit& unit, std::string_view source,
                                int fileName) {
  parsing_ = &unit;
  scopes_.clear();
  try {
    ParseSource(*this, unit, source, fileName);
  } catch (...) {
    parsing_ = nullptr;
    scopes_.clear();
    throw;
  }
  parsing_ = nullptr;
  scopes_.clear();
}

TCompileUnit& TCompileContext::ParseScript(std::string_view source,
                                           TFlashObject* target) {
  // The previous unit and the class units are dropped before parsing. A parse failure ends the
  // compilation again.
  EndCompilation();
  unit_ = std::make_unique<TCompileUnit>(target);
  try {
    ParseUnit(*unit_, source, 0);
  } catch (...) {
    EndCompilation();
    throw;
  }
  return *unit_;
}

// Passes repeat until one loads nothing, since parsing a class file can mark more classes used.
// Dynamic, compiled and already loaded classes, and classes without a file, are skipped.
void TCompileContext::LoadUsedClasses() {
  try {
    for (bool found = true; found;) {
      found = false;
      for (TClassInfo* info : classes_.Classes()) {
        if (!(info->ClassFlags & TClassInfo::cfUsed) ||
            (info->ClassFlags &
             (TClassInfo::cfDynamic | TClassInfo::cfCompiled)) ||
            info->Unit || info->FilePath.empty())
          continue;
        LoadClass(*info);
        found = true;
      }
    }
  } catch (...) {
    EndCompilation();
    throw;
  }
}

void TCompileContext::LoadClass(TClassInfo& info) {
  if (info.Unit || info.FilePath.empty()) return;
  std::string text = ReadFile(info.FilePath);
  std::string_view body(text);
  // Skips a UTF-8 byte order mark before parsing.
  if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
  int fileName = strings_.Intern(info.FilePath);
  info.Unit = std::make_unique<TCompileUnit>(nullptr, fileName);
  ParseUnit(*info.Unit, body, fileName);
}

// Compiled classes keep their used flag and stay in the table.
void TCompileContext::EndCompilation() {
  scopes_.clear();
  parsing_ = nullptr;
  unit_.reset();
  for (TClassInfo* info : classes_.Classes()) info->Unit.reset();
  for (TClassInfo* info : classes_.Classes())
    if (!(info->ClassFlags & TClassInfo::cfCompiled))
      info->ClassFlags &= ~TClassInfo::cfUsed;
  classes_.RemoveIf([](const TClassInfo& info) {
    return info.Transient && !(info.ClassFlags & TClassInfo::cfCompiled);
  });
}

}  // namespace sw
