// The progress of `slidewright convert` as a terminal shows it: tmux runs the
// command on twenty slides and its screen is read while it works; with
// standard error in a file there is nothing but text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <thread>

#include "slide_files.h"
#include "tool_run.h"

namespace swtest {
namespace {

std::string Capture(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// A tmux server of its own (a socket of its own, never reused, so that a
// server still ending cannot answer the next one), ended with the object.
class Tmux {
 public:
  Tmux() : socket_("sw-convert-test-" + std::to_string(getpid()) + "-" + std::to_string(++count_)) {}
  ~Tmux() { std::system(("tmux -L " + socket_ + " kill-server 2>/dev/null").c_str()); }
  // Starts `command` in a window of the given size; the pane stays open.
  bool Start(const std::string& command, int columns, const std::string& environment) {
    const std::string shell = environment + " " + command + "; echo DONE; sleep 600";
    return std::system(("tmux -L " + socket_ + " new-session -d -s t -x " + std::to_string(columns) +
                        " -y 10 " + Quote(shell))
                           .c_str()) == 0;
  }
  // The screen's text; with escapes, its colours as escape sequences.
  std::string Screen(bool escapes = false) {
    return Capture("tmux -L " + socket_ + " capture-pane -p " + (escapes ? "-e " : "") + "-t t");
  }
  static std::string Quote(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  }

 private:
  static inline int count_ = 0;
  std::string socket_;
};

class ConvertTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    // Twenty raster slides on a large movie: slow enough to watch.
    for (int i = 1; i <= 20; ++i) {
      const std::string name = "slide-" + std::to_string(i) + ".emf";
      WriteSolidEmf(dir / name, 400, 300, 0x224466 + static_cast<uint32_t>(i));
      command += " " + Tmux::Quote(dir / name);
    }
    command = std::string(SW_TOOL_PATH) + " convert" + command + " -o " + Tmux::Quote(dir / "show.swf") +
              " --width 1200 --height 900";
  }
  SlideFolder dir;
  std::string command;
};

TEST_F(ConvertTerminal, TheBarAdvancesAndEndsInACleanLine) {
  for (bool colour : {true, false}) {
    Tmux tmux;
    ASSERT_TRUE(tmux.Start(command, 100, colour ? "unset NO_COLOR;" : "NO_COLOR=1"));
    std::regex progress("\\[(#*)(-*)\\] slide (\\d+) of 20  .*slide-(\\d+)\\.emf");
    std::set<int> seen;
    bool coloured = false;
    std::string screen;
    for (int i = 0; i < 24000; ++i) {  // until the command ends
      screen = tmux.Screen();
      if (screen.find("DONE") != std::string::npos) break;
      std::smatch m;
      if (std::regex_search(screen, m, progress)) {
        const int k = std::stoi(m[3]);
        EXPECT_EQ(std::stoi(m[4]), k) << screen;  // the file of that slide
        EXPECT_EQ(m[1].length() + m[2].length(), 30u);
        EXPECT_EQ(static_cast<int>(m[1].length()), 30 * (k - 1) / 20);
        seen.insert(k);
        if (tmux.Screen(true).find("\033[32m#") != std::string::npos) coloured = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_NE(screen.find("DONE"), std::string::npos) << screen;
    EXPECT_GE(seen.size(), 2u) << "the bar was seen at " << seen.size() << " slide(s)";
    EXPECT_EQ(coloured, colour && seen.size() > 0);
    // The final lines stand alone: no bar left over, nothing after them.
    EXPECT_TRUE(std::regex_search(screen, std::regex("(^|\n)wrote .*show\\.swf \\([0-9.]+ [KM]?B, 20 slides\\) in "
                                                     "[0-9.]+ s\n")))
        << screen;
    EXPECT_NE(screen.find("slidewright serve "), std::string::npos) << screen;
    EXPECT_EQ(screen.find("["), std::string::npos) << screen;
  }
}

TEST_F(ConvertTerminal, ANarrowTerminalGetsALineThatFits) {
  Tmux tmux;
  ASSERT_TRUE(tmux.Start(command + " --no-html", 30, ""));
  bool seen = false;
  for (int i = 0; i < 24000 && !seen; ++i) {
    const std::string screen = tmux.Screen();
    if (screen.find("DONE") != std::string::npos) break;
    const size_t at = screen.find("slide ");
    if (at != std::string::npos && screen.find(" of 20") != std::string::npos) {
      const std::string line = screen.substr(at, screen.find('\n', at) - at);
      // One row: no bar, at most 29 columns, not wrapped onto the next row.
      EXPECT_EQ(screen.find('['), std::string::npos) << screen;
      EXPECT_LE(line.size(), 29u) << line;
      EXPECT_EQ(screen.substr(0, at).find_first_not_of(" \n"), std::string::npos) << screen;
      seen = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_TRUE(seen);
}

TEST_F(ConvertTerminal, QuietSaysNothingOnATerminal) {
  Tmux tmux;
  ASSERT_TRUE(tmux.Start(command + " --no-html --quiet", 100, ""));
  std::string screen;
  for (int i = 0; i < 24000 && screen.find("DONE") == std::string::npos; ++i) {
    screen = tmux.Screen();
    EXPECT_EQ(screen.find("slide"), std::string::npos) << screen;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  // The first thing on the screen is the shell's "DONE".
  EXPECT_EQ(screen.find_first_not_of(" \n"), screen.find("DONE")) << screen;
  EXPECT_TRUE(std::filesystem::exists(dir / "show.swf"));
}

TEST_F(ConvertTerminal, RedirectedStandardErrorHoldsNoControlCharacters) {
  const std::string err = dir / "err.txt";
  ASSERT_EQ(std::system((command + " --no-html -v 2>" + err + " >/dev/null").c_str()), 0);
  const std::string text = ReadText(err);
  for (unsigned char c : text) EXPECT_TRUE(c >= 0x20 || c == '\n') << int(c);
  EXPECT_NE(text.find("slide 20 of 20: "), std::string::npos) << text;
  ASSERT_EQ(std::system((command + " --no-html 2>" + err + " >/dev/null").c_str()), 0);
  EXPECT_EQ(ReadText(err), "");
}

// Sixty vector slides (the shared corpus's slides, again and again): the bar
// goes through the slides, moving within each one as its records are played,
// and the final line counts sixty.
TEST(ConvertTerminalVector, SixtyVectorSlidesShowTheirProgress) {
  std::vector<std::string> corpus;
  const std::string slides = std::string(SW_SHARED_DIR) + "/corpus/slides/";
  for (const char* deck : {"01_text_fonts", "02_shapes", "05_table", "08_timings"})
    for (int n = 1; n < 20; ++n) {
      const std::string file = slides + deck + "/slide-00" + std::to_string(n) + ".emf";
      if (n < 10 && std::filesystem::exists(file)) corpus.push_back(file);
    }
  ASSERT_GE(corpus.size(), 10u);
  SlideFolder dir;
  std::string command = std::string(SW_TOOL_PATH) + " convert --vector --no-html -o " + Tmux::Quote(dir / "show.swf");
  for (int i = 1; i <= 60; ++i) {
    const std::string name = dir / ("slide-" + std::to_string(i) + ".emf");
    std::filesystem::copy_file(corpus[static_cast<size_t>(i - 1) % corpus.size()], name);
    command += " " + Tmux::Quote(name);
  }
  Tmux tmux;
  ASSERT_TRUE(tmux.Start(command, 100, "NO_COLOR=1"));
  const std::regex progress("\\[(#*)(-*)\\] slide (\\d+) of 60  .*slide-(\\d+)\\.emf");
  std::set<int> seen;
  std::string screen;
  for (int i = 0; i < 48000; ++i) {  // until the command ends
    screen = tmux.Screen();
    if (screen.find("DONE") != std::string::npos) break;
    std::smatch m;
    if (std::regex_search(screen, m, progress)) {
      const int k = std::stoi(m[3]);
      EXPECT_EQ(std::stoi(m[4]), k) << screen;
      const int filled = static_cast<int>(m[1].length());
      EXPECT_GE(filled, 30 * (k - 1) / 60 - 1) << screen;  // whole percents round down
      EXPECT_LE(filled, 30 * k / 60) << screen;
      seen.insert(k);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ASSERT_NE(screen.find("DONE"), std::string::npos) << screen;
  EXPECT_GE(seen.size(), 2u) << "the bar was seen at " << seen.size() << " slide(s)";
  EXPECT_TRUE(std::regex_search(screen, std::regex("(^|\n)wrote .*show\\.swf \\([0-9.]+ [KM]?B, 60 slides\\) in ")))
      << screen;
  EXPECT_EQ(screen.find("["), std::string::npos) << screen;
  EXPECT_EQ(screen.find("warning"), std::string::npos) << screen;
}

}  // namespace
}  // namespace swtest
