/*
 * Prints an SWF file's header and records, as text or with --json as one JSON document. The reader
 * first checks the signature, then parses the records. An ESWFError raised while parsing is held
 * back until the dump has been printed, so the output still shows everything read so far; only
 * then does it turn the exit status into 1.
 */
#include <CLI/CLI.hpp>

#include <iostream>
#include <stdexcept>

#include "command.h"
#include "swf/stream_reader.h"
#include "swf/swf_dump.h"

namespace {

int RunDump(const swtool::Args& args) {
  CLI::App app;
  std::string file;
  bool json = false;
  app.add_option("FILE", file)->required();
  app.add_flag("--json", json);
  // When ParseCommandLine yields a status, the command returns it before the file is ever opened.
  if (auto status = swtool::ParseCommandLine(app, "dump", args)) return *status;
  sw::TSWFStreamReader reader(file);
  if (!reader.SignatureValid()) throw std::runtime_error("\"" + file + "\" is not an SWF file");
  // A damaged file still lists the records found before the damage.
  std::string failure;
  try {
    // Only ESWFError is caught here; any other exception leaves RunDump at once and prints
    // nothing.
    reader.ParseTags(true, true);
  } catch (const sw::ESWFError& e) {
    failure = e.what();
  }
  if (json) {
    sw::DumpSWFJson(reader, std::cout);
  } else {
    sw::DumpSWFText(reader, std::cout);
  }
  // The error goes to standard error only after the dump. It makes the exit status 1 even though
  // output was written, so scripts can tell a partial dump from a full one.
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
