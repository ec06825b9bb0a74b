// Every deck of the reference corpus, in each format it comes in, opened
// through "PowerPoint.Application" with the call sequence of the add-on and
// the wizard (Presentations.Open, Slides.Count, Slides.Item,
// SlideShowTransition.AdvanceTime, Export as EMF, WMF and GIF), by member
// name through the C interface. Expected values are LibreOffice's: the
// corpus's slides.jsonl (slide count, timing, page and picture sizes) and
// its own PNG of each slide.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "image_compare.h"
#include "office_session.h"
#include "platform/gdi/emf.h"
#include "platform/gdi/png.h"
#include "platform/gdi/wmf.h"

namespace {

namespace fs = std::filesystem;
using namespace swtest;
using nlohmann::json;

const fs::path kCorpus = fs::path(SW_SHARED_DIR) / "corpus";

std::vector<json> SlideLines(const std::string& deck) {
  std::vector<json> out;
  std::ifstream in(kCorpus / "slides" / deck / "slides.jsonl");
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) {
      json j = json::parse(line);
      if (j["type"] == "slide") out.push_back(j);
    }
  return out;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }
int16_t Les16(const std::vector<uint8_t>& b, size_t at) { return static_cast<int16_t>(Le16(b, at)); }

// Bounds of the GDI layer's render of each slide against LibreOffice's PNG
// (the GDI corpus checks'); slides those checks do not list score like
// their neighbours.
double RenderBound(const std::string& deck, int slide) {
  static const std::map<std::pair<std::string, int>, double> bounds = {
      {{"01_text_fonts", 1}, 0.92}, {{"01_text_fonts", 2}, 0.56}, {{"01_text_fonts", 3}, 0.89},
      {{"01_text_fonts", 4}, 0.83}, {{"01_text_fonts", 5}, 0.92}, {{"01_text_fonts", 6}, 0.92},
      {{"02_shapes", 1}, 0.81},     {{"02_shapes", 2}, 0.87},     {{"02_shapes", 3}, 0.84},
      {{"02_shapes", 4}, 0.69},     {{"05_table", 1}, 0.81},      {{"05_table", 2}, 0.85}};
  auto it = bounds.find({deck, slide});
  return it != bounds.end() ? it->second : 0.92;
}

// What LibreOffice holds as HighResDuration for the automatic slides of
// 08_timings after its import of each format (it rounds the times in .pptx
// and .ppt); slides 1 and 7 wait for a click.
const std::map<std::string, std::vector<double>> kTimings = {
    {"odp", {0, 1, 2.5, 3.5, 0.5, 2, 0, 10.25}},
    {"pptx", {0, 1, 3, 4, 1, 2, 0, 10}},
    {"ppt", {0, 1.024, 3.072, 4.096, 1.024, 2.048, 0, 10.24}}};

// The page of a .pptx as its presentation.xml gives it (p:sldSz, in EMU,
// 360 to the 0.01 mm), rounded as LibreOffice's import rounds it: the
// 28000 x 15750 pages of the .odp decks were written as 10080625 x 5670550.
std::pair<int, int> PageSize(const std::string& ext, const json& slide) {
  int width = slide["size_100thmm"][0], height = slide["size_100thmm"][1];
  if (ext == "pptx" && width == 28000) return {static_cast<int>(std::lround(10080625 / 360.0)),
                                               static_cast<int>(std::lround(5670550 / 360.0))};
  return {width, height};
}

TEST(OfficeCorpus, EveryDeckOpensCountsTimesAndExports) {
  if (!fs::exists(kCorpus / "decks")) GTEST_SKIP() << "corpus not present";
  TOfficeSession session;
  TLate app = Must(TLate::Create("PowerPoint.Application")).Object();
  ASSERT_TRUE(app);
  session.NoteOffice();
  EXPECT_EQ(app.Get("Version").Text(), "16.0");
  TLate presentations = Must(app.Get("Presentations")).Object();

  for (const std::string name : {"01_text_fonts", "02_shapes", "05_table", "08_timings"}) {
    std::vector<json> lines = SlideLines(name);
    ASSERT_FALSE(lines.empty()) << name;
    for (const std::string ext : {"odp", "pptx", "ppt"}) {
      SCOPED_TRACE(name + "." + ext);
      // A copy, so that what the office does beside the deck shows.
      fs::path folder = session.Work() / (name + "-" + ext);
      fs::create_directories(folder);
      fs::path deck = folder / (name + "." + ext);
      fs::copy_file(kCorpus / "decks" / (name + "." + ext), deck);
      std::vector<uint8_t> original = ReadBytes(deck);

      TLate presentation =
          Must(presentations.Call("Open", [&] {
            std::vector<VariantPtr> a;
            a.push_back(Arg(deck.string()));
            a.push_back(Arg(0));
            a.push_back(Arg(0));
            a.push_back(Arg(0));
            return a;
          }())).Object();
      ASSERT_TRUE(presentation);
      // Opened read-only: no lock file beside the deck.
      for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path(), deck) << "beside the deck: " << entry.path();

      TLate slides = Must(presentation.Get("Slides")).Object();
      int count = Must(slides.Get("Count")).Integer();
      ASSERT_EQ(count, static_cast<int>(lines.size()));
      for (int i = 1; i <= count; ++i) {
        SCOPED_TRACE("slide " + std::to_string(i));
        const json& slide = lines[i - 1];
        std::vector<VariantPtr> index;
        index.push_back(Arg(i));
        TLate item = Must(slides.Call("Item", std::move(index))).Object();
        ASSERT_TRUE(item);
        TLate transition = Must(item.Get("SlideShowTransition")).Object();
        double advance = Must(transition.Get("AdvanceTime")).Number();
        if (name == "08_timings") {
          EXPECT_DOUBLE_EQ(advance, kTimings.at(ext)[i - 1]);
        } else if (ext == "odp") {
          EXPECT_DOUBLE_EQ(advance, slide["change"] == 1 ? slide["advance_seconds"].get<double>() : 0.0);
        } else {
          // Rounded by the import, but automatic slides keep a time and the
          // others have none.
          EXPECT_EQ(advance > 0, slide["change"] == 1) << advance;
        }

        auto [width, height] = PageSize(ext, slide);
        fs::path base = folder / ("slide-" + std::to_string(i));
        for (const char* filter : {"EMF", "wmf", "Gif"}) {
          std::string lower = filter;
          for (char& c : lower) c = static_cast<char>(std::tolower(c));
          std::vector<VariantPtr> a;
          a.push_back(Arg((base.string() + "." + lower)));
          a.push_back(Arg(filter));
          Must(item.Call("Export", std::move(a)));
        }

        // EMF: our reader takes it, its frame is the page (LibreOffice's
        // frames run from 0 to size - 1), and it renders like LibreOffice's
        // own picture of the slide.
        sw::gdi::EnhMetaFile emf = sw::gdi::LoadMetaFile(base.string() + ".emf");
        const auto& frame = emf.Header().rclFrame;
        EXPECT_EQ(frame.right - frame.left + 1, width);
        EXPECT_EQ(frame.bottom - frame.top + 1, height);
        if (ext == "odp") {
          char png[32];
          std::snprintf(png, sizeof png, "slide-%03d.png", i);
          sw::gdi::Dib ref = sw::gdi::ReadPng((kCorpus / "slides" / name / png).string());
          sw::gdi::HBITMAP bmp = sw::gdi::RenderEnhMetaFile(emf, ref.Width());
          Similarity s = Compare(ref, bmp->PeekDib());
          EXPECT_GE(s.Score(), RenderBound(name, i)) << s.Describe();
        }

        // WMF: placeable header with the page's box at 2540 units per inch
        // (the format's header; LibreOffice's values in slides.jsonl), and
        // its records convert.
        std::vector<uint8_t> wmf = ReadBytes(base.string() + ".wmf");
        ASSERT_GE(wmf.size(), 22u);
        EXPECT_TRUE(sw::gdi::IsPlaceableWmf(wmf));
        EXPECT_EQ(Les16(wmf, 10) - Les16(wmf, 6), width);
        EXPECT_EQ(Les16(wmf, 12) - Les16(wmf, 8), height);
        EXPECT_EQ(Le16(wmf, 14), 2540);
        sw::gdi::EnhMetaFile converted = sw::gdi::SetWinMetaFileBits(wmf, sw::gdi::WmfConversion{false});
        EXPECT_GT(converted.Records().size(), 3u);

        // GIF: the page at 96 dots per inch, as LibreOffice's GIF export.
        std::vector<uint8_t> gif = ReadBytes(base.string() + ".gif");
        ASSERT_GE(gif.size(), 13u);
        EXPECT_EQ(std::string(gif.begin(), gif.begin() + 4), "GIF8");
        EXPECT_EQ(Le16(gif, 6), slide["image"]["gif"]["px"][0].get<int>());
        EXPECT_EQ(Le16(gif, 8), slide["image"]["gif"]["px"][1].get<int>());
      }
      EXPECT_EQ(ReadBytes(deck), original) << "the deck changed";
    }
  }
  app.Reset();
  presentations.Reset();
  ASSERT_TRUE(session.WaitForInstanceEnd());
  EXPECT_EQ(session.Leftovers(), std::vector<std::string>{});
}

}  // namespace
