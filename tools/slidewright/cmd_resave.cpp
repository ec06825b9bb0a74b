#include <algorithm>
#include <iostream>
#include <stdexcept>

#include "command.h"
#include "swf/stream_reader.h"

namespace {

int RunResave(const swtool::Args& given) {
  // "--compress" may name its method: zlib (the default) or lzma.
  swtool::Args args = given;
  auto method = sw::TSWFCompression::Zlib;
  auto flag = std::find(args.begin(), args.end(), "--compress");
  if (flag != args.end() && flag + 1 != args.end() && (flag[1] == "zlib" || flag[1] == "lzma")) {
    if (flag[1] == "lzma") method = sw::TSWFCompression::Lzma;
    args.erase(flag + 1);
  }
  auto files = swtool::Positionals(args, {"-o"});
  std::string output = swtool::OptionValue(args, "-o");
  if (files.size() != 1 || output.empty()) {
    std::cerr << "usage: slidewright resave IN.swf -o OUT.swf [--compress [zlib|lzma]|--no-compress]\n";
    return 2;
  }
  sw::TSWFStreamReader reader(files[0]);
  if (!reader.SignatureValid()) throw std::runtime_error("\"" + files[0] + "\" is not an SWF file");
  reader.ParseTags(true, true);
  if (swtool::HasFlag(args, "--compress")) reader.SetCompression(method);
  if (swtool::HasFlag(args, "--no-compress")) reader.SetCompressed(false);
  reader.MakeStream();
  reader.SaveToFile(output);
  int raw = 0;
  for (int i = 0; i < reader.TagCount(); ++i) raw += reader.TagInfo(i).TagID == sw::kByteCodeTagID;
  const char* kind = reader.Compression() == sw::TSWFCompression::Lzma   ? ", LZMA-compressed"
                     : reader.Compression() == sw::TSWFCompression::Zlib ? ", compressed"
                                                                         : ", uncompressed";
  std::cout << "wrote " << output << ": " << reader.TagCount() << " records, version " << int(reader.Version())
            << kind;
  if (raw) std::cout << ", " << raw << " kept as read (reader failed)";
  std::cout << '\n';
  return 0;
}

}  // namespace

SW_COMMAND("resave", "read an SWF file into tag objects and write it back",
           "usage: slidewright resave IN.swf -o OUT.swf [--compress [zlib|lzma]|--no-compress]\n\n"
           "Reads every record of IN.swf (uncompressed, zlib or LZMA) into its tag\n"
           "object (action records parsed) and writes the movie again through the tag\n"
           "writers. Records the toolkit cannot interpret are written back unchanged.\n"
           "--compress writes a zlib-compressed file (CWS, version 6 at least),\n"
           "--compress lzma an LZMA-compressed one (ZWS, version 13 at least),\n"
           "--no-compress an uncompressed one; by default the input's choice is kept.\n",
           RunResave);
