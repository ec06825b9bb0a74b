// Template names: resources by the RES:// prefix in any letter case, the
// built-in bar for names that are no existing file, files otherwise; the
// bar size placed for each; and the failures (unknown resource, a file that
// cannot be opened).
#include "presentation/resources/navigation_template.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "movie/external_movie.h"
#include "movie/flash_movie.h"
#include "presentation/resources/library_resources.h"
#include "swf/bits_engine.h"

namespace {

using namespace sw;
using Bytes = std::vector<uint8_t>;

std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / (name + "." + std::to_string(getpid()))).string();
}

// An uncompressed SWF file with the given frame rectangle (twips) and one
// End record.
std::string WriteMovie(const std::string& name, int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax) {
  TMemoryStream body;
  TBitsEngine be(body);
  TSWFRectRec rect;
  rect.Xmin = xmin;
  rect.Ymin = ymin;
  rect.Xmax = xmax;
  rect.Ymax = ymax;
  be.WriteRect(rect);
  be.WriteWord(12 << 8);
  be.WriteWord(1);
  be.WriteWord(0);
  Bytes bytes = {'F', 'W', 'S', 6, 0, 0, 0, 0};
  bytes.insert(bytes.end(), body.Bytes().begin(), body.Bytes().end());
  bytes[4] = static_cast<uint8_t>(bytes.size());
  std::string path = TempPath(name) + ".swf";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path;
}

TEST(NavigationTemplate, ResolutionAndBarSize) {
  std::string wide = WriteMovie("wide", 0, 0, 3000, 600);
  std::string shifted = WriteMovie("shifted", -30, 0, 2990, 600);
  std::string text = TempPath("notes") + ".swf";
  std::ofstream(text) << "not a movie\n";
  const TLibraryResource* builtIn = FindLibraryResource("SLWR_DEF_BUTTONS");
  ASSERT_NE(builtIn, nullptr);

  struct Case {
    std::string name;
    bool resource;
    int width, height;
  } cases[] = {
      {"res://SLWR_DEF_BUTTONS", true, 150, 50},
      {"Res://slwr_def_buttons", true, 150, 50},
      {"RES://SLWR_DEF_BUTTONS", true, 150, 50},
      {TempPath("missing") + ".swf", true, 150, 50},
      {"", true, 150, 50},
      {wide, false, 150, 30},
      {shifted, false, 150, 30},
      {text, false, 0, 0},
  };
  for (const Case& c : cases) {
    TNavigationTemplate t = ResolveNavigationTemplate(c.name);
    EXPECT_EQ(t.IsResource, c.resource) << c.name;
    TBarSize size = NavigationBarSize(t);
    EXPECT_EQ(size.Width, c.width) << c.name;
    EXPECT_EQ(size.Height, c.height) << c.name;
    if (c.resource) {
      EXPECT_EQ(t.Stream->Size(), static_cast<int64_t>(builtIn->Size)) << c.name;
    } else {
      EXPECT_EQ(t.Name, c.name);
    }
  }

  // A text file imports nothing: the import reserves only its own ids.
  TFlashMovie movie(0, 0, 320, 240, 8, true);
  TNavigationTemplate t = ResolveNavigationTemplate(text);
  TFlashExternalMovie& bar = movie.AddExternalMovie(*t.Stream, imSprite, true, t.Name);
  EXPECT_EQ(bar.CountCharacters(), 0u);
  EXPECT_EQ(movie.NextCharacterId, 3);
  for (const std::string& path : {wide, shifted, text}) std::filesystem::remove(path);
}

TEST(NavigationTemplate, UnknownResourceFailsNamingIt) {
  try {
    ResolveNavigationTemplate("RES://NO_SUCH_BAR");
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("\"NO_SUCH_BAR\""), std::string::npos) << e.what();
  }
}

TEST(NavigationTemplate, FileThatCannotBeOpenedFailsNamingIt) {
  std::string path = WriteMovie("locked", 0, 0, 3000, 600);
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  // Whoever may read any file (root) meets a file nobody may read instead.
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
    std::filesystem::remove(path);
    path = "/proc/sys/vm/drop_caches";
  }
  try {
    ResolveNavigationTemplate(path);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    std::string text = e.what();
    EXPECT_NE(text.find(path), std::string::npos) << text;
    EXPECT_NE(text.find("Permission denied"), std::string::npos) << text;
  }
  if (path != "/proc/sys/vm/drop_caches") std::filesystem::remove(path);
}

}  // namespace
