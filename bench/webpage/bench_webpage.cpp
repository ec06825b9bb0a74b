// The web page of a movie: WriteHTMLPage with Ruffle's 29 MB beside the
// page, into an empty folder (cold) and again over an equal copy (warm),
// and the page server's throughput for Ruffle's 14 MB WebAssembly over
// loopback.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "wizard/webpage/data_folder.h"
#include "wizard/webpage/html_page.h"
#include "wizard/webpage/page_server.h"
#include "wizard/webpage/ruffle_files.h"

namespace {

namespace fs = std::filesystem;
using namespace sw::wizard;

class TYes : public TUserPrompts {
 public:
  void ShowMessage(const std::string&, const std::string&, TMessageIcon) override {}
  bool AskYesNo(const std::string&, const std::string&) override { return true; }
};

fs::path MakeTemp() {
  std::string pattern = (fs::temp_directory_path() / "sw-bench-webpage-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

std::string MakeMovie(const fs::path& folder) {
  const fs::path movie = folder / "My Deck.swf";
  std::ofstream(movie, std::ios::binary) << "FWS";
  return movie.string();
}

void BM_WriteHTMLPageCold(benchmark::State& state) {
  TYes prompts;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path folder = MakeTemp();
    const std::string movie = MakeMovie(folder);
    state.ResumeTiming();
    benchmark::DoNotOptimize(WriteHTMLPage(movie, 640, 480, prompts, ProgramDataFolder()));
    state.PauseTiming();
    fs::remove_all(folder);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WriteHTMLPageCold)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteHTMLPageWarm(benchmark::State& state) {
  TYes prompts;
  const fs::path folder = MakeTemp();
  const std::string movie = MakeMovie(folder);
  WriteHTMLPage(movie, 640, 480, prompts, ProgramDataFolder());
  for (auto _ : state) benchmark::DoNotOptimize(WriteHTMLPage(movie, 640, 480, prompts, ProgramDataFolder()));
  fs::remove_all(folder);
}
BENCHMARK(BM_WriteHTMLPageWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PageServerWasm(benchmark::State& state) {
  const fs::path folder = MakeTemp();
  CopyRuffleFiles((fs::path(ProgramDataFolder()) / kRuffleFolder).string(), folder.string());
  std::string wasm;
  uintmax_t size = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(folder / kRuffleFolder)) {
    if (e.path().extension() == ".wasm") wasm = e.path().filename().string(), size = e.file_size();
  }
  TPageServerOptions options;
  options.folder = folder.string();
  options.idleSeconds = 0;
  TPageServer server(options);
  auto running = std::async(std::launch::async, [&] { server.Run(); });
  const std::string request = "GET /" + server.Prefix() + "/ruffle/" + wasm + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  std::vector<char> buffer(1 << 20);
  for (auto _ : state) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(server.Port());
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      state.SkipWithError("connect failed");
      break;
    }
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    size_t total = 0;
    for (ssize_t got; (got = recv(fd, buffer.data(), buffer.size(), 0)) > 0;) total += static_cast<size_t>(got);
    close(fd);
    if (total < size) {
      state.SkipWithError("short answer");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  server.Stop();
  running.get();
  fs::remove_all(folder);
}
BENCHMARK(BM_PageServerWasm)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
