#include <iostream>
#include <stdexcept>

#include "command.h"
#include "swf/stream_reader.h"

namespace {

int RunResave(const swtool::Args& args) {
  auto files = swtool::Positionals(args, {"-o"});
  std::string output = swtool::OptionValue(args, "-o");
  if (files.size() != 1 || output.empty()) {
    std::cerr << "usage: slidewright resave IN.swf -o OUT.swf [--compress|--no-compress]\n";
    return 2;
  }
  sw::TSWFStreamReader reader(files[0]);
  if (!reader.SignatureValid()) throw std::runtime_error("\"" + files[0] + "\" is not an SWF file");
  reader.ParseTags(true, true);
  if (swtool::HasFlag(args, "--compress")) reader.SetCompressed(true);
  if (swtool::HasFlag(args, "--no-compress")) reader.SetCompressed(false);
  reader.MakeStream();
  reader.SaveToFile(output);
  int raw = 0;
  for (int i = 0; i < reader.TagCount(); ++i) raw += reader.TagInfo(i).TagID == sw::kByteCodeTagID;
  std::cout << "wrote " << output << ": " << reader.TagCount() << " records, version " << int(reader.Version())
            << (reader.Compressed() ? ", compressed" : ", uncompressed");
  if (raw) std::cout << ", " << raw << " kept as read (reader failed)";
  std::cout << '\n';
  return 0;
}

}  // namespace

SW_COMMAND("resave", "read an SWF file into tag objects and write it back",
           "usage: slidewright resave IN.swf -o OUT.swf [--compress|--no-compress]\n\n"
           "Reads every record of IN.swf into its tag object (action records parsed)\n"
           "and writes the movie again through the tag writers. Records the toolkit\n"
           "cannot interpret are written back unchanged. --compress writes a zlib-\n"
           "compressed file (version 6 at least), --no-compress an uncompressed one;\n"
           "by default the input's choice is kept.\n",
           RunResave);
