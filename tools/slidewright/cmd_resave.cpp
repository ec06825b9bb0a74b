/*
 * Reads an SWF file into tag objects and writes it back, either keeping its compression or
 * changing it. The arguments are first rewritten so that CLI11 sees the compression method as a
 * hidden --compress-method option. Then the reader checks the signature, parses every tag, takes
 * the chosen compression, and builds and saves the stream. A summary line reports the tag count,
 * the version, the resulting compression and how many records carry the raw byte-code tag ID.
 */
#include <CLI/CLI.hpp>

#include <iostream>
#include <stdexcept>

#include "command.h"
#include "swf/stream_reader.h"

namespace {

int RunResave(const swtool::Args& given) {
  // "--compress" may name its method, zlib (the default) or lzma, as the
  // next word or as "--compress=METHOD"; any other next word is a file.
  swtool::Args args;
  // For example, "--compress lzma" becomes "--compress-method=lzma". "--compress out2.swf" is left
  // as two words, so out2.swf stays a positional argument. "--compress=gzip" becomes
  // "--compress-method=gzip", which the IsMember check rejects with status 2.
  for (size_t i = 0; i < given.size(); ++i) {
    const std::string& a = given[i];
    if (a == "--compress" && i + 1 < given.size() && (given[i + 1] == "zlib" || given[i + 1] == "lzma")) {
      args.push_back("--compress-method=" + given[++i]);
    } else if (a.starts_with("--compress=")) {
      args.push_back("--compress-method=" + a.substr(11));
    } else {
      args.push_back(a);
    }
  }
  CLI::App app;
  std::string input, output, method;
  bool compress = false, noCompress = false;
  app.add_option("IN.swf", input)->required();
  app.add_option("-o", output)->required();
  app.add_flag("--compress", compress);
  // The empty group hides this internal option from the help text. Users reach it only through the
  // rewriting above.
  app.add_option("--compress-method", method)->check(CLI::IsMember({"zlib", "lzma"}))->group("");
  app.add_flag("--no-compress", noCompress);
  if (auto status = swtool::ParseCommandLine(app, "resave", args)) return *status;
  // A method given alone counts as --compress, so "--compress=zlib --no-compress" is refused as
  // well.
  if ((compress || !method.empty()) && noCompress)
    return swtool::UsageError("resave", "--compress and --no-compress exclude each other");
  sw::TSWFStreamReader reader(input);
  // This exception is not caught here, so it leaves RunResave to whatever called the command.
  if (!reader.SignatureValid()) throw std::runtime_error("\"" + input + "\" is not an SWF file");
  reader.ParseTags(true, true);
  if (compress || !method.empty())
    reader.SetCompression(method == "lzma" ? sw::TSWFCompression::Lzma : sw::TSWFCompression::Zlib);
  if (noCompress) reader.SetCompressed(false);
  reader.MakeStream();
  reader.SaveToFile(output);
  int raw = 0;
  // Each tag read back under kByteCodeTagID counts once. The count is printed only when it is not
  // zero.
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
