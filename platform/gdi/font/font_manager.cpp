#include "platform/gdi/font/font_manager.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "platform/gdi/font/charset.h"
#include "platform/gdi/font/codepage.h"
#include "platform/gdi/font/font_face.h"

namespace sw::gdi {

namespace {

// Face names are significant up to 31 characters, as in LOGFONT.
constexpr size_t kMaxFaceName = 31;
constexpr const char16_t* kFallbackFamily = u"DejaVu Sans";

std::u16string Lower(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return out;
}

std::u16string Significant(std::u16string_view name) {
  // A face name stops at its first NUL, as the fixed-size LOGFONT field does.
  size_t end = name.find(u'\0');
  if (end != std::u16string_view::npos) name = name.substr(0, end);
  return std::u16string(name.substr(0, kMaxFaceName));
}

// The fontconfig language standing for a charset's script, or null for the
// charsets any Latin face serves.
const char* LanguageOf(uint8_t charSet) {
  switch (charSet) {
    case SHIFTJIS_CHARSET:
      return "ja";
    case HANGUL_CHARSET:
    case JOHAB_CHARSET:
      return "ko";
    case GB2312_CHARSET:
      return "zh-cn";
    case CHINESEBIG5_CHARSET:
      return "zh-tw";
    case GREEK_CHARSET:
      return "el";
    case TURKISH_CHARSET:
      return "tr";
    case VIETNAMESE_CHARSET:
      return "vi";
    case HEBREW_CHARSET:
      return "he";
    case ARABIC_CHARSET:
      return "ar";
    case BALTIC_CHARSET:
      return "lt";
    case RUSSIAN_CHARSET:
      return "ru";
    case THAI_CHARSET:
      return "th";
    case EASTEUROPE_CHARSET:
      return "pl";
    default:
      return nullptr;
  }
}

// The generic family for a request without a usable name.
std::u16string GenericFamily(uint8_t pitchAndFamily) {
  uint8_t fam = pitchAndFamily & 0xF0;
  if ((pitchAndFamily & 0x03) == FIXED_PITCH || fam == FF_MODERN) return u"monospace";
  if (fam == FF_ROMAN) return u"serif";
  return u"sans-serif";
}

void EnsureFontconfig() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (!FcInit()) throw EFontError("fontconfig could not be initialised");
  });
}

// Owning wrappers of fontconfig objects.
struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct ObjectSetDeleter {
  void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;
using FontSetPtr = std::unique_ptr<FcFontSet, FontSetDeleter>;
using ObjectSetPtr = std::unique_ptr<FcObjectSet, ObjectSetDeleter>;

std::string GetString(FcPattern* p, const char* object) {
  FcChar8* v = nullptr;
  if (FcPatternGetString(p, object, 0, &v) != FcResultMatch || !v) return {};
  return reinterpret_cast<const char*>(v);
}

int GetInt(FcPattern* p, const char* object, int fallback) {
  int v = 0;
  return FcPatternGetInteger(p, object, 0, &v) == FcResultMatch ? v : fallback;
}

int32_t OpenTypeWeight(FcPattern* p) {
  double w = 0;
  if (FcPatternGetDouble(p, FC_WEIGHT, 0, &w) != FcResultMatch) {
    int wi = 0;
    if (FcPatternGetInteger(p, FC_WEIGHT, 0, &wi) != FcResultMatch) return FW_NORMAL;
    w = wi;
  }
  return int32_t(FcWeightToOpenTypeDouble(w));
}

// Preference among the formats of one family and style: sfnt outlines
// first (they carry the Windows metrics), then anything else.
int FormatRank(FcPattern* p) {
  std::string format = GetString(p, FC_FONTFORMAT);
  if (format == "TrueType") return 0;
  if (format == "CFF") return 1;
  return 2;
}

}  // namespace

FontManager::FontManager() : library_(std::make_shared<FtLibrary>()) { EnsureFontconfig(); }

FontManager::~FontManager() = default;

FontManager& FontManager::ForThisThread() {
  thread_local FontManager manager;
  return manager;
}

std::u16string FontManager::SubstituteFor(std::u16string_view faceName) {
  struct Entry {
    const char16_t* name;
    const char16_t* substitute;
  };
  static constexpr Entry kTable[] = {
      {u"arial", u"Liberation Sans"},
      {u"arial narrow", u"Liberation Sans Narrow"},
      {u"times new roman", u"Liberation Serif"},
      {u"courier new", u"Liberation Mono"},
      {u"calibri", u"Carlito"},
      {u"cambria", u"Caladea"},
      // LibreOffice's bullets name the symbol face by its old name.
      {u"starsymbol", u"OpenSymbol"},
  };
  std::u16string key = Lower(Significant(faceName));
  for (const Entry& e : kTable)
    if (key == e.name) return e.substitute;
  return {};
}

std::shared_ptr<FontFace> FontManager::OpenFace(const std::string& file, int index) {
  auto key = std::make_pair(file, index);
  auto it = faces_.find(key);
  if (it != faces_.end()) return it->second;
  auto face = std::make_shared<FontFace>(library_, file, index);
  faces_.emplace(key, face);
  return face;
}

FaceMatch FontManager::Resolve(const std::u16string& family, int32_t weight, bool italic,
                               const char* lang) {
  PatternPtr pattern(FcPatternCreate());
  if (!pattern) throw EFontError("fontconfig: out of memory");
  std::string utf8 = Utf16ToUtf8(family);
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str()));
  if (lang) FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(lang));
  FcPatternAddDouble(pattern.get(), FC_WEIGHT,
                     FcWeightFromOpenTypeDouble(weight <= 0 ? FW_NORMAL : weight));
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
  FaceMatch m;
  if (!match) return m;
  m.file = GetString(match.get(), FC_FILE);
  m.index = GetInt(match.get(), FC_INDEX, 0);
  m.family = Utf8ToUtf16(GetString(match.get(), FC_FAMILY).c_str());
  return m;
}

FaceMatch FontManager::MatchFace(std::u16string_view faceName, int32_t weight, bool italic,
                                 uint8_t pitchAndFamily, uint8_t charSet) {
  std::u16string name = Significant(faceName);
  auto key = std::make_tuple(Lower(name), weight, italic, pitchAndFamily, charSet);
  auto cached = matches_.find(key);
  if (cached != matches_.end()) return cached->second;

  std::u16string family = SubstituteFor(name);
  if (family.empty()) family = name;
  if (family.empty()) family = GenericFamily(pitchAndFamily);
  const char* lang = LanguageOf(charSet);
  FaceMatch m = Resolve(family, weight, italic, lang);
  std::shared_ptr<FontFace> face = TryOpen(m);
  if (!face) {
    m = Resolve(kFallbackFamily, weight, italic, lang);
    if (m.file.empty()) throw EFontError("No usable font is installed");
    face = OpenFace(m.file, m.index);
  }
  if (lang && !FaceSupportsCharset(*face, charSet)) {
    // As GDI's font mapper, the character set outranks the name: a face that
    // cannot show the script gives way to one that can, if any is installed.
    FaceMatch other = Resolve(GenericFamily(pitchAndFamily), weight, italic, lang);
    std::shared_ptr<FontFace> otherFace = TryOpen(other);
    if (otherFace && FaceSupportsCharset(*otherFace, charSet)) {
      m = other;
      face = otherFace;
    }
  }
  // The style the face really has decides what must be synthesised
  // (fontconfig reports the requested style for faces it would embolden).
  const FaceTables& t = face->tables();
  m.family = t.familyName;
  m.weight = t.weightClass;
  m.italic = t.italic;
  m.syntheticBold = weight >= FW_SEMIBOLD && m.weight < FW_SEMIBOLD;
  m.syntheticOblique = italic && !m.italic;
  matches_.emplace(key, m);
  return m;
}

std::shared_ptr<FontFace> FontManager::TryOpen(const FaceMatch& m) {
  if (m.file.empty()) return nullptr;
  try {
    return OpenFace(m.file, m.index);
  } catch (const EFontError&) {
    return nullptr;
  }
}

PhysicalFont FontManager::CreateFontIndirect(const LogFont& logFont) {
  FaceMatch m = MatchFace(logFont.lfFaceName, logFont.lfWeight, logFont.lfItalic != 0,
                          logFont.lfPitchAndFamily, logFont.lfCharSet);
  return PhysicalFont(logFont, OpenFace(m.file, m.index), m.syntheticBold, m.syntheticOblique);
}

std::vector<EnumFontEntry> FontManager::EnumFonts(std::u16string_view faceName, uint8_t charSet) {
  std::u16string requested = Significant(faceName);
  std::u16string family = SubstituteFor(requested);
  const bool aliased = !family.empty();
  if (!aliased) family = requested;

  PatternPtr pattern(FcPatternCreate());
  if (!pattern) throw EFontError("fontconfig: out of memory");
  if (!family.empty()) {
    std::string utf8 = Utf16ToUtf8(family);
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str()));
  }
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  ObjectSetPtr objects(FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH,
                                        FC_FONTFORMAT, nullptr));
  FontSetPtr set(FcFontList(nullptr, pattern.get(), objects.get()));
  if (!set) return {};

  // One candidate per (family, weight, italic), the best format kept.
  struct Candidate {
    std::string file;
    int index;
    int rank;
  };
  std::map<std::tuple<std::u16string, int32_t, bool>, Candidate> styles;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    std::u16string fam = Utf8ToUtf16(GetString(p, FC_FAMILY).c_str());
    auto key = std::make_tuple(Lower(fam), OpenTypeWeight(p),
                               GetInt(p, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN);
    // Condensed or expanded faces that share the family name rank behind
    // the normal width.
    int rank = FormatRank(p) + (GetInt(p, FC_WIDTH, FC_WIDTH_NORMAL) != FC_WIDTH_NORMAL ? 10 : 0);
    Candidate c{GetString(p, FC_FILE), GetInt(p, FC_INDEX, 0), rank};
    if (c.file.empty()) continue;
    auto it = styles.find(key);
    if (it == styles.end() || c.rank < it->second.rank ||
        (c.rank == it->second.rank && c.file < it->second.file))
      styles[key] = c;
  }

  std::vector<EnumFontEntry> entries;
  std::set<std::u16string> familiesSeen;
  // Regular styles first so that a listing of every family picks them.
  std::vector<std::pair<std::tuple<std::u16string, int32_t, bool>, Candidate>> ordered(
      styles.begin(), styles.end());
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
    auto rankOf = [](const auto& k) {
      return std::make_tuple(std::get<0>(k), std::get<2>(k), std::abs(std::get<1>(k) - FW_NORMAL),
                             std::get<1>(k));
    };
    return rankOf(a.first) < rankOf(b.first);
  });
  for (const auto& [key, c] : ordered) {
    std::shared_ptr<FontFace> face;
    try {
      face = OpenFace(c.file, c.index);
    } catch (const EFontError&) {
      continue;
    }
    if (!FaceSupportsCharset(*face, charSet)) continue;
    const FaceTables& t = face->tables();
    std::u16string name = aliased ? requested : t.familyName;
    if (family.empty() && !familiesSeen.insert(Lower(name)).second) continue;

    EnumFontEntry e;
    LogFont& lf = e.logFont;
    lf.lfFaceName = name;
    lf.lfWeight = t.weightClass;
    lf.lfItalic = std::get<2>(key) ? 255 : 0;
    lf.lfCharSet = charSet == DEFAULT_CHARSET ? ResolveCharset(*face, DEFAULT_CHARSET) : charSet;
    lf.lfOutPrecision = OUT_STROKE_PRECIS;
    lf.lfClipPrecision = 2;  // CLIP_STROKE_PRECIS
    lf.lfQuality = 1;        // DRAFT_QUALITY
    LogFont sized = lf;
    sized.lfHeight = -16;
    PhysicalFont font(sized, face, false, false);
    e.textMetric = font.GetTextMetrics();
    lf.lfHeight = e.textMetric.tmHeight;
    lf.lfWidth = e.textMetric.tmAveCharWidth;
    lf.lfPitchAndFamily = uint8_t((t.fixedPitch ? FIXED_PITCH : VARIABLE_PITCH) |
                                  (e.textMetric.tmPitchAndFamily & 0xF0));
    e.fontType = TRUETYPE_FONTTYPE;
    entries.push_back(std::move(e));
  }
  return entries;
}

}  // namespace sw::gdi
