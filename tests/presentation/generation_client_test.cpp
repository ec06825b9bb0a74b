// Generation through the Presentation object, driven by a late-bound client
// that does not link the library: saving, the in-memory image, failures with
// their codes, descriptions and source, the stored options, non-Latin names
// and the object's lifetime.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "platform/automation/activation.h"
#include "platform/automation/late_bound.h"
#include "platform/registry/registry.h"
#include "tests/automation/temp_registry.h"
#include "tests/presentation/ole_failure.h"
#include "tests/presentation/slide_pictures.h"

namespace sw::automation {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProgID = "Slidewright.Presentation";
constexpr const char* kInMemoryMessage =
    "Please set .GenerateInMemoryFile = True before .EndMovie call so library will generate array of bytes "
    "for BinaryImage property";

class PresentationGeneration : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegisterServerLibrary(SW_SLIDEWRIGHT_LIBRARY), S_OK);
    red_ = Path("red.bmp");
    swtest::WriteFile(red_, swtest::SolidBmp(16, 12, 0xCC2020));
  }

  std::string Path(const std::string& name) const { return (temp_.Dir() / name).string(); }

  // A presentation that keeps away from the stored options.
  static TLateBound Make() {
    TLateBound p = TLateBound::Create(kProgID);
    TLateBound(p.Get("Options")).Put("UseRegistry", Variant::Bool(false));
    return p;
  }

  static void Add(TLateBound& p, const std::string& file, int32_t delay = 1) {
    p.Call("AddSlideFromFileName", {Variant::FromUtf8(file), Variant(delay)});
  }

  static EOleError Failure(const std::function<void()>& call) { return OleFailure(call); }

  TTempRegistry temp_;
  std::string red_;
};

TEST_F(PresentationGeneration, InMemoryImageEqualsTheSavedFile) {
  TLateBound p = Make();
  Add(p, red_);
  p.Put("GenerateInMemoryFile", Variant::Bool(true));
  EXPECT_EQ(p.Call("GenerateFlashPresentation"), Variant::Bool(true));
  p.Call("SaveToFile", {Variant::FromUtf8(Path("show.swf"))});
  const std::vector<uint8_t> file = swtest::ReadFile(Path("show.swf"));
  ASSERT_GT(file.size(), 8u);

  Variant image = p.Get("BinaryImage");
  ASSERT_EQ(image.Type(), VT_UI1_ARRAY);
  EXPECT_EQ(image.AsByteArray().lower_bound, 1);
  EXPECT_EQ(image.AsByteArray().UpperBound(), static_cast<int32_t>(file.size()));
  EXPECT_EQ(image.AsByteArray().data, file);
  EXPECT_EQ(file[0], 'C') << "a compressed SWF file";
  EXPECT_EQ(p.Get("BinaryImageSize"), Variant(static_cast<int32_t>(file.size())));
}

// A show of 60 vector slides (LibreOffice's exports of the corpus, in
// turn) generated twice on one Presentation: the same bytes both times,
// and every slide's label in the movie.
TEST_F(PresentationGeneration, SixtyVectorSlidesTwiceGiveTheSameBytes) {
  std::vector<std::string> corpus;
  for (const char* deck : {"01_text_fonts", "02_shapes", "05_table", "08_timings"})
    for (int n = 1; n <= 8; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "/slide-%03d.emf", n);
      const std::string path = std::string(SW_SHARED_DIR) + "/corpus/slides/" + deck + name;
      if (fs::exists(path)) corpus.push_back(path);
    }
  ASSERT_EQ(corpus.size(), 20u);
  TLateBound p = Make();
  TLateBound(p.Get("Options")).Put("UseVectorImages", Variant::Bool(true));
  for (int k = 0; k < 60; ++k) Add(p, corpus[static_cast<size_t>(k) % corpus.size()], k % 3);
  p.Put("GenerateInMemoryFile", Variant::Bool(true));
  ASSERT_EQ(p.Call("GenerateFlashPresentation"), Variant::Bool(true));
  const std::vector<uint8_t> first = p.Get("BinaryImage").AsByteArray().data;
  ASSERT_EQ(p.Call("GenerateFlashPresentation"), Variant::Bool(true));
  const std::vector<uint8_t> second = p.Get("BinaryImage").AsByteArray().data;
  ASSERT_GT(first.size(), 8u);
  EXPECT_TRUE(first == second) << first.size() << " and " << second.size() << " bytes";
  // The body after the 8-byte header is zlib data; the labels are
  // zero-terminated strings in it.
  const uint32_t length = first[4] | first[5] << 8 | first[6] << 16 | uint32_t(first[7]) << 24;
  ASSERT_GT(length, 8u);
  std::vector<uint8_t> body(length - 8);
  uLongf size = static_cast<uLongf>(body.size());
  ASSERT_EQ(uncompress(body.data(), &size, first.data() + 8, static_cast<uLong>(first.size() - 8)), Z_OK);
  const std::string text(body.begin(), body.begin() + static_cast<long>(size));
  for (int k = 1; k <= 60; ++k)
    EXPECT_NE(text.find("slide_" + std::to_string(k) + std::string(1, '\0')), std::string::npos) << k;
}

TEST_F(PresentationGeneration, ImageAskedForAfterAGenerationWithoutTheSwitch) {
  TLateBound p = Make();
  Add(p, red_);
  p.Call("SaveToFile", {Variant::FromUtf8(Path("show.swf"))});
  for (const char* member : {"BinaryImage", "BinaryImageSize"}) {
    EOleError e = Failure([&] { p.Get(member); });
    EXPECT_EQ(e.Code(), E_ABORT) << member;
    EXPECT_STREQ(e.what(), kInMemoryMessage);
    EXPECT_EQ(e.Source(), kProgID);
  }
  // Doing as the message says gives the movie that exists.
  p.Put("GenerateInMemoryFile", Variant::Bool(true));
  const std::vector<uint8_t> file = swtest::ReadFile(Path("show.swf"));
  EXPECT_EQ(p.Get("BinaryImage").AsByteArray().data, file);
  EXPECT_EQ(p.Get("BinaryImageSize"), Variant(static_cast<int32_t>(file.size())));
}

TEST_F(PresentationGeneration, FailuresNameTheirCauseAndTheNextSaveRecovers) {
  const std::string out = Path("out.swf");
  struct Case {
    const char* what;
    std::function<void(TLateBound&)> cause;
    std::function<void(TLateBound&)> fix;
    std::string target;  // where SaveToFile writes
    HRESULT code;
    std::string text;  // part of the description
  } cases[] = {
      {"missing slide", [&](TLateBound& p) { Add(p, Path("later.bmp")); },
       [&](TLateBound&) { swtest::WriteFile(Path("later.bmp"), swtest::SolidBmp(4, 4, 0x00FF00)); }, out,
       E_UNEXPECTED, "File " + Path("later.bmp") + " not found"},
      {"unreadable metafile",
       [&](TLateBound& p) {
         swtest::WriteFile(Path("broken.emf"), {1, 2, 3, 4, 5, 6, 7, 8});
         Add(p, Path("broken.emf"));
       },
       [&](TLateBound&) { swtest::WriteFile(Path("broken.emf"), swtest::BlankEmf(2000, 1500)); }, out,
       E_UNEXPECTED, "Cannot read the metafile"},
      {"unknown navigation template",
       [&](TLateBound& p) {
         Add(p, red_);
         TLateBound(p.Get("Options")).Put("SWFButtonFile", Variant(u"RES://NO_SUCH_BAR"));
       },
       [&](TLateBound& p) { TLateBound(p.Get("Options")).Put("SWFButtonFile", Variant(u"RES://SLWR_DEF_BUTTONS")); },
       out, E_UNEXPECTED, "NO_SUCH_BAR"},
      {"preloader that cannot be built",  // its text would need a font above the size limit
       [&](TLateBound& p) {
         Add(p, red_);
         TLateBound options(p.Get("Options"));
         options.Put("AddButtons", Variant::Bool(false));
         options.Put("FlashMovieWidth", Variant(3000000));
       },
       [&](TLateBound& p) { TLateBound(p.Get("Options")).Put("FlashMovieWidth", Variant(640)); }, out, E_FAIL,
       "Error: can not generate preloader"},
      {"unwritable file", [&](TLateBound& p) { Add(p, red_); },
       [&](TLateBound&) { fs::create_directory(Path("later")); }, Path("later/out.swf"), E_UNEXPECTED,
       Path("later/out.swf")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TLateBound p = Make();
    c.cause(p);
    EOleError e = Failure([&] { p.Call("SaveToFile", {Variant::FromUtf8(c.target)}); });
    EXPECT_EQ(e.Code(), c.code);
    EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
    EXPECT_EQ(e.Source(), kProgID);
    c.fix(p);
    fs::remove(c.target);
    p.Call("SaveToFile", {Variant::FromUtf8(c.target)});
    EXPECT_TRUE(fs::exists(c.target));
  }
}

TEST_F(PresentationGeneration, AFailedSaveLeavesTheOldFile) {
  const std::string out = Path("kept.swf");
  swtest::WriteFile(out, {'o', 'l', 'd'});
  TLateBound p = Make();
  Add(p, Path("missing.bmp"));
  EXPECT_EQ(Failure([&] { p.Call("SaveToFile", {Variant::FromUtf8(out)}); }).Code(), E_UNEXPECTED);
  EXPECT_EQ(swtest::ReadFile(out), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

// A second generation replaces the movie from its first step; when it fails
// there is no movie to save, so the next save generates again and fails
// with the same cause instead of writing what was left half-made.
TEST_F(PresentationGeneration, AFailedRegenerationLeavesNothingGenerated) {
  TLateBound p = Make();
  Add(p, red_);
  p.Call("GenerateFlashPresentation");
  Add(p, Path("gone.bmp"));
  EXPECT_EQ(Failure([&] { p.Call("GenerateFlashPresentation"); }).Code(), E_UNEXPECTED);
  EOleError e = Failure([&] { p.Call("SaveToFile", {Variant::FromUtf8(Path("show.swf"))}); });
  EXPECT_NE(std::string(e.what()).find("gone.bmp"), std::string::npos) << e.what();
  EXPECT_FALSE(fs::exists(Path("show.swf")));
  swtest::WriteFile(Path("gone.bmp"), swtest::SolidBmp(4, 4, 0x0000FF));
  p.Call("SaveToFile", {Variant::FromUtf8(Path("show.swf"))});
  EXPECT_TRUE(fs::exists(Path("show.swf")));
}

TEST_F(PresentationGeneration, StoredOptionsReplaceTheClientsWhenUseRegistry) {
  {
    registry::TRegistry store;
    store.WriteDWord("Software\\Quennel\\Slidewright", "SlideWidth", 320);
  }
  TLateBound p = TLateBound::Create(kProgID);
  TLateBound options(p.Get("Options"));
  options.Put("NavigationBarAlign", Variant(1));
  options.Put("FlashMovieWidth", Variant(800));
  Add(p, red_);
  p.Call("GenerateFlashPresentation");
  EXPECT_EQ(options.Get("FlashMovieWidth"), Variant(320)) << "the stored value";
  EXPECT_EQ(options.Get("NavigationBarAlign"), Variant(4)) << "no stored ButtonsAlign";
}

TEST_F(PresentationGeneration, WithoutUseRegistryTheStoreIsNeverTouched) {
  {
    registry::TRegistry store;
    store.WriteDWord("Software\\Quennel\\Slidewright", "SlideWidth", 320);
  }
  const std::vector<uint8_t> before = swtest::ReadFile(temp_.Path().string());
  const auto mtime = fs::last_write_time(temp_.Path());
  TLateBound p = Make();
  TLateBound(p.Get("Options")).Put("FlashMovieWidth", Variant(800));
  Add(p, red_);
  p.Call("SaveToFile", {Variant::FromUtf8(Path("show.swf"))});
  EXPECT_EQ(TLateBound(p.Get("Options")).Get("FlashMovieWidth"), Variant(800));
  EXPECT_EQ(swtest::ReadFile(temp_.Path().string()), before);
  EXPECT_EQ(fs::last_write_time(temp_.Path()), mtime);
}

TEST_F(PresentationGeneration, CyrillicAndChineseNames) {
  const std::string slide = Path("\u0421\u043B\u0430\u0439\u0434 1.bmp");  // Cyrillic
  const std::string bar_folder = Path("\u5BFC\u822A");                     // Chinese
  fs::create_directory(bar_folder);
  swtest::WriteFile(slide, swtest::SolidBmp(8, 8, 0x2040C0));
  const std::string out = bar_folder + "/\u6F14\u793A \u0444\u0438\u043B\u044C\u043C.swf";
  TLateBound p = Make();
  p.Call("AddSlideFromFileName", {Variant(Utf8ToUtf16(slide)), Variant(2)});
  p.Put("GenerateInMemoryFile", Variant::Bool(true));
  p.Call("SaveToFile", {Variant(Utf8ToUtf16(out))});
  ASSERT_TRUE(fs::exists(fs::u8path(out)));
  EXPECT_EQ(p.Get("BinaryImage").AsByteArray().data, swtest::ReadFile(out));

  // A navigation template under a non-Latin path: the movie just made
  // serves as one (a movie file of any content is a template).
  TLateBound q = Make();
  TLateBound(q.Get("Options")).Put("SWFButtonFile", Variant(Utf8ToUtf16(out)));
  EXPECT_EQ(TLateBound(q.Get("Options")).Get("SWFButtonFile"), Variant(Utf8ToUtf16(out)));
  Add(q, slide);
  q.Call("SaveToFile", {Variant::FromUtf8(Path("with-bar.swf"))});
  EXPECT_TRUE(fs::exists(Path("with-bar.swf")));
}

TEST_F(PresentationGeneration, CreateGenerateReleaseCycles) {
  const TServerLibrary* lib = nullptr;
  ASSERT_EQ(LoadServerLibrary(SW_SLIDEWRIGHT_LIBRARY, &lib), S_OK);
  for (int i = 0; i < 1000; ++i) {
    TLateBound p = Make();
    TLateBound(p.Get("Options")).Put("AddButtons", Variant::Bool(false));
    Add(p, red_);
    p.Put("GenerateInMemoryFile", Variant::Bool(true));
    ASSERT_GT(p.Get("BinaryImageSize").AsI4(), 8) << i;
  }
  EXPECT_EQ(lib->can_unload_now(), S_OK) << "every object is gone";
}

TEST_F(PresentationGeneration, AViewOutlivesItsPresentation) {
  TLateBound options;
  {
    TLateBound p = Make();
    Add(p, red_);
    p.Call("GenerateFlashPresentation");
    options = TLateBound(p.Get("Options"));
  }
  options.Put("FlashMovieWidth", Variant(300));
  EXPECT_EQ(options.Get("FlashMovieWidth"), Variant(300));
  EXPECT_EQ(options.Get("UseRegistry"), Variant::Bool(false));
}

}  // namespace
}  // namespace sw::automation
