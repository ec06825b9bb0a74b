// Reading the harness's JSON report.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "player_client.h"

namespace sw::player {
namespace {

using nlohmann::json;

// Field readers that tolerate null and absent members: the report leaves
// out what a run did not reach (no header, no renderer, ...).
std::string Str(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}
bool Bool(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}
double Num(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
}
int Int(const json& j, const char* key) { return static_cast<int>(std::lround(Num(j, key))); }
const json& Arr(const json& j, const char* key) {
  static const json empty = json::array();
  auto it = j.find(key);
  return it != j.end() && it->is_array() ? *it : empty;
}

std::uint8_t Channel(const json& v) {
  if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > 255) {
    throw PlayerError("player report: bad colour channel " + v.dump());
  }
  return static_cast<std::uint8_t>(v.get<int>());
}

}  // namespace

int PlayerRgba::Distance(const PlayerRgba& o) const {
  return std::max({std::abs(r - o.r), std::abs(g - o.g), std::abs(b - o.b), std::abs(a - o.a)});
}

std::ostream& operator<<(std::ostream& out, const PlayerRgba& c) {
  return out << "rgba(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a)
             << ")";
}

PlayerReport ParsePlayerReport(const std::string& text) {
  const json j = json::parse(text, nullptr, false);
  if (!j.is_object()) {
    throw PlayerError("player report is not a JSON object: " + text.substr(0, 200));
  }
  PlayerReport r;
  r.json = text;
  r.loaded = Bool(j, "loaded");
  r.loadFailed = Bool(j, "loadFailed");
  r.failure = Str(j, "failure");
  r.headerError = Str(j, "headerError");
  r.title = Str(j, "title");
  r.renderer = Str(j, "renderer");
  r.timedOut = Bool(j, "timedOut");
  r.pooled = Bool(j, "pooled");
  r.stoppedBy = Str(j, "stoppedBy");
  r.time = Int(j, "time");
  if (auto it = j.find("stage"); it != j.end() && it->is_object()) {
    r.stageWidth = Int(*it, "width");
    r.stageHeight = Int(*it, "height");
  }
  if (auto it = j.find("header"); it != j.end() && it->is_object()) {
    r.signature = Str(*it, "signature");
    r.version = Int(*it, "version");
    r.frameRate = Num(*it, "frameRate");
    r.frameCount = Int(*it, "frameCount");
  }
  for (const json& t : Arr(j, "traceLog")) {
    r.traceLog.push_back({Int(t, "time"), Str(t, "text")});
    r.traces.push_back(Str(t, "text"));
  }
  for (const json& f : Arr(j, "fscommands")) {
    r.fscommands.push_back({Int(f, "time"), Str(f, "command"), Str(f, "args")});
  }
  for (const json& n : Arr(j, "navigations")) r.navigations.push_back({Int(n, "time"), Str(n, "url")});
  for (const json& e : Arr(j, "errors")) r.errors.push_back(e.is_string() ? e.get<std::string>() : e.dump());
  for (const json& w : Arr(j, "warnings")) r.warnings.push_back(w.is_string() ? w.get<std::string>() : w.dump());
  for (const json& p : Arr(j, "probes")) {
    PlayerProbe probe{Int(p, "time"), Num(p, "x"), Num(p, "y"), std::nullopt};
    if (auto it = p.find("rgba"); it != p.end() && it->is_array()) {
      if (it->size() != 4) throw PlayerError("player report: bad probe colour " + it->dump());
      probe.rgba = PlayerRgba{Channel((*it)[0]), Channel((*it)[1]), Channel((*it)[2]), Channel((*it)[3])};
    }
    r.probes.push_back(probe);
  }
  for (const json& s : Arr(j, "screenshots")) r.screenshots.push_back({Int(s, "time"), Str(s, "path")});
  if (j.contains("audio") && j["audio"].is_object()) {
    const json& a = j["audio"];
    PlayerReport::Audio audio;
    audio.path = Str(a, "path");
    audio.sampleRate = Int(a, "sampleRate");
    audio.frames = static_cast<long>(Num(a, "frames"));
    if (a.contains("start") && a["start"].is_number()) audio.start = Int(a, "start");
    r.audio = audio;
  }
  return r;
}

bool PlayerReport::Played() const {
  return loaded && !loadFailed && !timedOut && errors.empty();
}

PlayerRgba PlayerReport::ProbeAt(int t, double x, double y) const {
  for (const PlayerProbe& p : probes) {
    if (p.time == t && p.x == x && p.y == y) {
      if (!p.rgba) throw PlayerError("player: probe point lies outside the stage");
      return *p.rgba;
    }
  }
  std::ostringstream msg;
  msg << "player: no probe at " << t << " ms, " << x << "," << y << "\n" << Summary();
  throw PlayerError(msg.str());
}

std::string PlayerReport::Summary() const {
  std::ostringstream s;
  s << "player: loaded=" << loaded << " loadFailed=" << loadFailed << " timedOut=" << timedOut
    << " stoppedBy=" << stoppedBy << " time=" << time << " stage=" << stageWidth << "x"
    << stageHeight << " renderer=" << renderer << "\n";
  if (!failure.empty()) s << "  failure: " << failure << "\n";
  if (!headerError.empty()) s << "  header: " << headerError << "\n";
  for (const PlayerTrace& t : traceLog) s << "  trace @" << t.time << ": " << t.text << "\n";
  for (const std::string& e : errors) s << "  error: " << e << "\n";
  for (const std::string& w : warnings) s << "  warning: " << w << "\n";
  return s.str();
}

}  // namespace sw::player
