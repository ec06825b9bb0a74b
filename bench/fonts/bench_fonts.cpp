// Fonts and texts: glyph outlines read from the face (a 200-glyph font),
// the size of a glyph in DefineFont2 for each face the tests use, and
// static texts written per second.
#include <benchmark/benchmark.h>

#include <string>

#include "movie/flash_font.h"
#include "movie/flash_movie.h"
#include "movie/flash_text.h"
#include "swf/stream.h"

namespace {

// 200 characters: Latin letters, digits and punctuation, Greek and Cyrillic.
std::u16string TwoHundredCharacters() {
  std::u16string s;
  for (char16_t c = u'!'; c <= u'~'; ++c) s += c;                              // 94
  for (char16_t c = 0x391; c <= 0x3A9; ++c) if (c != 0x3A2) s += c;            // 24
  for (char16_t c = 0x3B1; c <= 0x3C9; ++c) s += c;                            // 25
  for (char16_t c = 0x410; s.size() < 200; ++c) s += c;                        // Cyrillic
  return s;
}

void BM_LoadGlyphs200(benchmark::State& state) {
  const std::u16string chars = TwoHundredCharacters();
  for (auto _ : state) {
    sw::TFlashFont font(nullptr, 20, false, false, u"DejaVu Sans", false);
    font.AddWideChars(chars);
    font.LoadGlyphs();
    benchmark::DoNotOptimize(font.Glyphs().back()->Outline().size());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(chars.size()));
  state.SetLabel("glyphs");
}
BENCHMARK(BM_LoadGlyphs200)->Unit(benchmark::kMillisecond);

struct Face {
  const char16_t* name;
  bool bold, italic;
  const char16_t* text;
};

// Bytes per glyph of the DefineFont2 a font writes for a sentence.
void BM_DefineFont2BytesPerGlyph(benchmark::State& state) {
  static const Face kFaces[] = {
      {u"Liberation Sans", false, false, u"The quick brown fox jumps over the lazy dog 0123456789"},
      {u"Liberation Serif", true, true, u"The quick brown fox jumps over the lazy dog 0123456789"},
      {u"Liberation Mono", false, false, u"The quick brown fox jumps over the lazy dog 0123456789"},
      {u"Carlito", false, false, u"The quick brown fox jumps over the lazy dog 0123456789"},
      {u"Caladea", false, false, u"The quick brown fox jumps over the lazy dog 0123456789"},
      {u"DejaVu Sans", false, false, u"\u0391\u03bb\u03c6\u03b1\u03b2\u03b7\u03c4\u03bf \u0416\u0443\u0440\u043d\u0430\u043b"},
      {u"OpenSymbol", false, false, u"\u2022\u25e6\u25aa\u2013\u2192"},
  };
  const Face& face = kFaces[state.range(0)];
  sw::TFlashFont font(nullptr, 20, face.italic, face.bold, face.name, false);
  font.AddWideChars(face.text);
  font.LoadGlyphs();
  size_t bytes = 0;
  for (auto _ : state) {
    sw::TMemoryStream out;
    sw::TBitsEngine be(out);
    font.WriteToStream(be);
    bytes = static_cast<size_t>(out.Size());
  }
  state.counters["bytes_per_glyph"] = static_cast<double>(bytes) / static_cast<double>(font.WrittenGlyphs().size());
  std::string name;
  for (const char16_t* c = face.name; *c; ++c) name += static_cast<char>(*c);
  state.SetLabel(name + (face.bold ? " bold" : "") + (face.italic ? " italic" : ""));
}
BENCHMARK(BM_DefineFont2BytesPerGlyph)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

void BM_StaticTextsWritten(benchmark::State& state) {
  sw::TFlashMovie movie(0, 0, 800, 600, 8);
  movie.SetVersion(8);
  sw::TFlashFont& font = movie.AddFont(u"Arial", false, false, 18, false);
  sw::TFlashText& text = movie.AddText("Slide 12: quarterly figures, 2026", 0xFF202020, &font, {40, 40, 760, 80});
  font.LoadGlyphs();
  for (auto _ : state) {
    sw::TMemoryStream out;
    sw::TBitsEngine be(out);
    text.WriteToStream(be);
    benchmark::DoNotOptimize(out.Size());
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
  state.SetLabel("texts");
}
BENCHMARK(BM_StaticTextsWritten);

}  // namespace
