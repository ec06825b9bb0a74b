// The preloader's enterFrame clip action as the dump command lists it,
// against the checked-in listing of each text form (fixtures/
// clip_actions.txt), and the If's branch over the gotoAndPlay call.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "movie/flash_movie.h"
#include "presentation/preloader/preloader_generator.h"
#include "swf/codepage.h"
#include "swf/stream.h"

namespace {

namespace fs = std::filesystem;
using namespace sw;

struct Section {
  std::string text, listing;
};

std::vector<Section> ReadSections() {
  std::ifstream in(fs::path(SW_PRELOADER_FIXTURES) / "clip_actions.txt");
  std::vector<Section> sections;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("# text: ", 0) == 0) {
      sections.push_back({line.substr(8), ""});
    } else if (!sections.empty() && !line.empty()) {
      sections.back().listing += line + "\n";
    }
  }
  return sections;
}

std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  pclose(pipe);
  return out;
}

// The clip-action record of the dump, one action a line.
std::string ClipActionListing(const std::string& dump) {
  std::istringstream lines(dump);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find("clipAction=") == std::string::npos) continue;
    std::string record = line.substr(line.find("PlaceObject2"));
    std::string out;
    const std::string separator = " action=";
    size_t from = 0, at;
    while ((at = record.find(separator, from)) != std::string::npos) {
      out += record.substr(from, at - from) + "\n";
      from = at + separator.size();
    }
    return out + record.substr(from) + "\n";
  }
  return "";
}

TEST(PreloaderClipAction, ListingOfEachTextForm) {
#ifndef SW_TOOL_PATH
  GTEST_SKIP() << "the slidewright program is not part of this build";
#else
  std::vector<Section> sections = ReadSections();
  ASSERT_EQ(sections.size(), 5u);
  fs::path dir = fs::temp_directory_path() / ("sw-preloader-" + std::to_string(getpid()));
  fs::create_directories(dir);
  int n = 0;
  for (const Section& s : sections) {
    SCOPED_TRACE(s.text);
    TFlashMovie movie(0, 0, 640, 480, 8);
    movie.SetVersion(8);
    TPreloaderGenerator g;
    g.SetMovie(&movie);
    g.SetText(Utf8ToUtf16(s.text));
    ASSERT_TRUE(g.Generate());
    movie.MakeStream();
    fs::path file = dir / ("movie" + std::to_string(n++) + ".swf");
    movie.SaveToFile(file.string());
    EXPECT_EQ(ClipActionListing(RunCommand(std::string(SW_TOOL_PATH) + " dump '" + file.string() + "'")), s.listing);

    // Not, then If over the 23 bytes of _root.gotoAndPlay(2) and its Pop.
    TMemoryStream written;
    movie.SaveToStream(written);
    const std::vector<uint8_t>& bytes = written.Bytes();
    const std::vector<uint8_t> branch{0x12, 0x9D, 0x02, 0x00, 0x17, 0x00};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), branch.begin(), branch.end()), bytes.end());
  }
  fs::remove_all(dir);
#endif
}

}  // namespace
