#include "parse_listing.h"

#include <algorithm>
#include <vector>

#include "compile_context.h"
#include "tree_printer.h"

namespace sw {

std::string ParseListing(TCompileContext& context, std::string_view source) {
  TCompileUnit& unit = context.ParseScript(source);
  context.LoadUsedClasses();
  std::string text = TTreePrinter::Print(*unit.Program, context.Strings());
  std::vector<TClassInfo*> loaded;
  for (TClassInfo* info : context.Classes().Classes())
    if (info->Unit && info->Unit->Program) loaded.push_back(info);
  std::sort(loaded.begin(), loaded.end(), [](auto* a, auto* b) {
    return a->FullName < b->FullName;
  });
  for (TClassInfo* info : loaded) {
    text += "// class " + info->FullName + "\n";
    text += TTreePrinter::Print(*info->Unit->Program, context.Strings());
  }
  context.EndCompilation();
  return text;
}

}  // namespace sw
