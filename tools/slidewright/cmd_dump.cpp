#include <iostream>
#include <stdexcept>

#include "command.h"
#include "swf/stream_reader.h"
#include "swf/swf_dump.h"

namespace {

int RunDump(const swtool::Args& args) {
  auto files = swtool::Positionals(args, {});
  if (files.size() != 1) {
    std::cerr << "usage: slidewright dump [--json] FILE.swf\n";
    return 2;
  }
  sw::TSWFStreamReader reader(files[0]);
  if (!reader.SignatureValid()) throw std::runtime_error("\"" + files[0] + "\" is not an SWF file");
  // A damaged file still lists the records found before the damage.
  std::string failure;
  try {
    reader.ParseTags(true, true);
  } catch (const sw::ESWFError& e) {
    failure = e.what();
  }
  if (swtool::HasFlag(args, "--json")) {
    sw::DumpSWFJson(reader, std::cout);
  } else {
    sw::DumpSWFText(reader, std::cout);
  }
  if (!failure.empty()) {
    std::cerr << "slidewright dump: " << failure << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

SW_COMMAND("dump", "print the header and the records of an SWF file",
           "usage: slidewright dump [--json] FILE.swf\n\n"
           "Prints the header (signature, version, length, frame rectangle, frame rate,\n"
           "frame count) and every record with its code, name, offset, length and the\n"
           "fields the reader knows; records inside sprites are indented under them.\n"
           "A record that could not be read shows its error. --json prints the same as\n"
           "one JSON document: {\"header\": {...}, \"tags\": [{\"code\", \"name\", \"length\",\n"
           "\"offset\", \"frame\", \"fields\", \"error\", \"tags\"}, ...]}.\n",
           RunDump);
