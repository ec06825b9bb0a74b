// slidewright compile: ActionScript compiler front end. For now it parses
// and prints the tree; code generation is not part of this build yet.
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "compile_context.h"
#include "parse_listing.h"

namespace {

const char kUsage[] =
    "usage: slidewright compile --parse-only [-I DIR]... [--classpath DIR]... "
    "FILE.as\n"
    "\n"
    "Parses an ActionScript 1/2 script and prints its parse tree, then the\n"
    "trees of the class files it uses (found on the class paths). The\n"
    "script's own folder is the first include path for \"#include\"; -I adds\n"
    "more. On a syntax or compile error the message is printed and the exit\n"
    "status is 1.\n"
    "\n"
    "Compiling into a movie (compile FILE.as -o OUT.swf) is not available\n"
    "yet: code generation is not part of this build.\n";

int RunCompile(const swtool::Args& args) {
  bool parseOnly = false;
  std::vector<std::string> includes, classPaths, files;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--parse-only") {
      parseOnly = true;
    } else if ((a == "-I" || a == "--classpath") && i + 1 < args.size()) {
      (a == "-I" ? includes : classPaths).push_back(args[++i]);
    } else if (a.size() > 1 && a[0] == '-') {
      if (a != "-o") {
        std::fprintf(stderr, "slidewright compile: unknown option '%s'\n%s",
                     a.c_str(), kUsage);
        return 2;
      }
      ++i;
    } else {
      files.push_back(a);
    }
  }
  if (!parseOnly) {
    std::fprintf(stderr,
                 "slidewright compile: code generation is not available in "
                 "this build; use --parse-only to check a script\n");
    return 2;
  }
  if (files.size() != 1) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::ifstream in(files[0], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "slidewright compile: cannot open '%s'\n",
                 files[0].c_str());
    return 1;
  }
  std::ostringstream source;
  source << in.rdbuf();

  try {
    sw::TCompileContext context;
    std::string folder = files[0];
    size_t slash = folder.rfind('/');
    context.AddIncludePath(slash == std::string::npos ? "."
                                                      : folder.substr(0, slash + 1));
    for (const auto& dir : includes) context.AddIncludePath(dir);
    for (const auto& dir : classPaths) context.AddClassPath(dir);
    std::fputs(sw::ParseListing(context, source.str()).c_str(), stdout);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace

SW_COMMAND("compile", "compile ActionScript (parse-only for now)", kUsage,
           RunCompile);
