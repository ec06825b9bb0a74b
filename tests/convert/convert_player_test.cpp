// The page `slidewright convert` writes, served by `slidewright serve` and
// opened in headless Chromium (every request but the server's blocked):
// Ruffle loads from the page's own folder, the movie keeps its timing,
// Space moves on, a PNG slide shows through where it is clear, and a movie
// whose name needs escaping plays from its page too. `serve` listens on
// 127.0.0.1 only and stops cleanly on Ctrl-C.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <png.h>
#include <sys/socket.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "player_client.h"
#include "slide_files.h"
#include "tool_run.h"

namespace swtest {
namespace {

namespace fs = std::filesystem;
using sw::player::PlayerReport;
using sw::player::PlayerRequest;
using sw::player::PlayerRgba;

bool Connects(const char* address, uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  inet_pton(AF_INET, address, &addr.sin_addr);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

void WritePng(const std::string& path, int w, int h, const uint8_t rgba[4]) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < w * h; ++i) pixels.insert(pixels.end(), rgba, rgba + 4);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(w);
  png.height = static_cast<png_uint_32>(h);
  png.format = PNG_FORMAT_RGBA;
  ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0, nullptr));
}

TEST(ConvertInBrowser, ThePageServedBySlidewrightServePlaysTheShow) {
  const fs::path folder = sw::player::PlayerOutputPath("convert/" + std::to_string(getpid()) + "/x");
  fs::remove_all(folder.parent_path());
  fs::create_directories(folder.parent_path());
  const std::string dir = folder.parent_path().string();
  SlideFolder inputs;
  const uint8_t halfRed[4] = {255, 0, 0, 128};
  WritePng(inputs / "1-half-red.png", 64, 48, halfRed);
  WriteSolidBmp(inputs / "2-green.bmp", 64, 48, 0x22AA44);
  WriteSolidJpeg(inputs / "3-blue.jpg", 64, 48, 0x2244CC);
  const std::string show = dir + "/show.swf";
  const std::string odd = dir + "/Q&A \"#1\" 100% done.swf";
  ASSERT_EQ(RunTool({"convert", inputs.Path(), "-o", show, "--delays", "1,0,0"}, inputs.Path()).status, 0);
  ASSERT_EQ(RunTool({"convert", inputs / "2-green.bmp", "-o", odd}, inputs.Path()).status, 0);
  ASSERT_TRUE(fs::exists(dir + "/ruffle/ruffle.js"));

  ToolProcess serve({"serve", dir, "--port", "0"}, inputs.Path());
  std::smatch m;
  std::string out;
  const std::regex address("http://127\\.0\\.0\\.1:(\\d+)/([0-9a-f]{32})/");
  for (int i = 0; i < 4000 && !std::regex_search(out, m, address); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    out = ReadText(inputs / "tool.out");
  }
  ASSERT_TRUE(std::regex_search(out, m, address)) << out << serve.ErrSoFar();
  const uint16_t port = static_cast<uint16_t>(std::stoi(m[1]));
  const std::string base = m[0];
  EXPECT_NE(out.find(base + "show.html\n"), std::string::npos) << out;
  EXPECT_NE(out.find(base + "Q%26A%20%22%231%22%20100%25%20done.html\n"), std::string::npos) << out;
  // Bound to 127.0.0.1 itself: another loopback address does not answer.
  EXPECT_TRUE(Connects("127.0.0.1", port));
  EXPECT_FALSE(Connects("127.0.0.2", port));

  PlayerRequest req;
  req.page = base + "show.html";
  req.probes = {{600, 100, 100}, {1800, 100, 100}, {2800, 100, 100}};
  req.keys.push_back({2200, "Space"});
  req.time = 3000;
  const PlayerReport rep = sw::player::PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  EXPECT_EQ(rep.title, "show.swf");
  EXPECT_EQ(rep.stageWidth, 640);
  EXPECT_EQ(rep.stageHeight, 480);
  // Red at half alpha over the white stage; then the slide that waits;
  // Space shows the third.
  EXPECT_LE(rep.ProbeAt(600, 100, 100).Distance(PlayerRgba{255, 127, 127, 255}), 12) << rep.Summary();
  EXPECT_LE(rep.ProbeAt(1800, 100, 100).Distance(PlayerRgba{0x22, 0xAA, 0x44, 255}), 12) << rep.Summary();
  EXPECT_LE(rep.ProbeAt(2800, 100, 100).Distance(PlayerRgba{0x22, 0x44, 0xCC, 255}), 16) << rep.Summary();

  PlayerRequest oddReq;
  oddReq.page = base + "Q%26A%20%22%231%22%20100%25%20done.html";
  oddReq.probes = {{600, 100, 100}};
  oddReq.time = 800;
  const PlayerReport oddRep = sw::player::PlayerRun(oddReq);
  ASSERT_TRUE(oddRep.Played()) << oddRep.Summary();
  EXPECT_EQ(oddRep.title, "Q&A \"#1\" 100% done.swf");
  EXPECT_LE(oddRep.ProbeAt(600, 100, 100).Distance(PlayerRgba{0x22, 0xAA, 0x44, 255}), 12) << oddRep.Summary();

  kill(serve.Pid(), SIGINT);
  const ToolResult stopped = serve.Wait();
  EXPECT_EQ(stopped.status, 0) << stopped.err;
  EXPECT_NE(stopped.err.find("slidewright serve: stopped"), std::string::npos) << stopped.err;
  EXPECT_FALSE(Connects("127.0.0.1", port));
}

}  // namespace
}  // namespace swtest
