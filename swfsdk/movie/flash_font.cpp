/*
 * Implements TFlashChar and TFlashFont. AddChar and its wrappers keep glyphs_ ordered by character
 * and count each request in Used. MakeTag then loads the pending outlines and advances from a
 * physical font, sorts the used glyphs by the code they are written with, and fills a DefineFont2.
 * LoadFromTag and LoadFromSWF go the other way: they replace the glyph list with the contents of a
 * DefineFont2 or DefineFont3 tag and mark every glyph loaded and used. WideCodes is shared state
 * that decides how glyphs are matched, which code is written and which version the owner needs, so
 * turning it on changes the later calls.
 */
#include "movie/flash_font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "movie/flash_movie.h"
#include "movie/flash_text.h"
#include "platform/gdi/font/font_manager.h"
#include "platform/gdi/font/physical_font.h"
#include "swf/codepage.h"
#include "swf/stream_reader.h"

namespace sw {

namespace {

// Rounds a 16.16 fixed value to the nearest integer.
int32_t RoundFixed(gdi::Fixed f) { return static_cast<int32_t>(std::lrint(f.ToDouble())); }

int32_t RoundHalf(gdi::Fixed a, gdi::Fixed b) {
  return static_cast<int32_t>(std::lrint((static_cast<double>(a.value) + b.value) / 131072.0));
}

// Outlines are read under a matrix a hair off identity: GDI then returns
// them unhinted.
gdi::Mat2 OutlineMatrix() {
  // In 16.16, 65536 is 1.0, so the diagonal is 1 + 1/65536 and the off-diagonal entries are
  // 1/65536.
  gdi::Mat2 m;
  m.eM11.value = 65536 + 1;
  m.eM22.value = 65536 + 1;
  m.eM12.value = 1;
  m.eM21.value = 1;
  return m;
}

// Walks the records of a glyph in absolute coordinates, calling `move`,
// `line` and `curve` with scaled points; rebuilds the list from them.
TSWFShapeRecordList ScaleGlyph(const TSWFShapeRecordList& source, double factor) {
  // Each emitted delta is the difference between the scaled absolute end point and the scaled
  // point already written, so rounding errors do not add up. For example, at factor 0.05, three
  // edges of 30 reach 30, 60 and 90, which scale to 2, 3 and 4. The emitted deltas are 2, 1 and 1,
  // ending at 4, whereas scaling each delta alone would give 2 + 2 + 2 = 6.
  TSWFShapeRecordList out;
  auto s = [factor](int64_t v) { return static_cast<int32_t>(std::lrint(static_cast<double>(v) * factor)); };
  int64_t x = 0, y = 0;       // exact position in source units
  int32_t ox = 0, oy = 0;     // position already written, scaled
  for (const auto& r : source) {
    switch (r->RecordType) {
      case kShapeRecordStyleChange: {
        auto copy = std::static_pointer_cast<TSWFStyleChangeRecord>(CloneShapeRecord(*r));
        // A move-to is absolute, so it resets both the exact position and the written position.
        if (copy->StateMoveTo) {
          x = copy->MoveDeltaX();
          y = copy->MoveDeltaY();
          ox = s(x);
          oy = s(y);
          copy->SetMoveTo(ox, oy);
        }
        out.push_back(copy);
        break;
      }
      case kShapeRecordStraightEdge: {
        auto& e = static_cast<const TSWFStraightEdgeRecord&>(*r);
        x += e.DeltaX;
        y += e.DeltaY;
        int32_t nx = s(x), ny = s(y);
        out.push_back(std::make_shared<TSWFStraightEdgeRecord>(nx - ox, ny - oy));
        ox = nx;
        oy = ny;
        break;
      }
      case kShapeRecordCurvedEdge: {
        auto& c = static_cast<const TSWFCurvedEdgeRecord&>(*r);
        // The control point is relative to the current point and the anchor is relative to the
        // control point. The scaled record keeps this: the control is taken from the written point
        // and the anchor from the scaled control.
        int64_t cx = x + c.ControlDeltaX, cy = y + c.ControlDeltaY;
        x = cx + c.AnchorDeltaX;
        y = cy + c.AnchorDeltaY;
        int32_t scx = s(cx), scy = s(cy), nx = s(x), ny = s(y);
        out.push_back(std::make_shared<TSWFCurvedEdgeRecord>(scx - ox, scy - oy, nx - scx, ny - scy));
        ox = nx;
        oy = ny;
        break;
      }
      default:
        // Other record types, such as the end record, are copied unscaled.
        out.push_back(CloneShapeRecord(*r));
    }
  }
  return out;
}

}  // namespace

// --- TFlashChar

TFlashChar::TFlashChar(uint16_t code, uint16_t unicode, bool wide)
    : code_(code), unicode_(unicode), wide_(wide), edges_(std::make_unique<TFlashEdges>(outline_)) {}

void TFlashChar::SetOutline(const TSWFShapeRecordList& records) { outline_ = CloneShapeRecords(records); }

// --- TFlashFont

TFlashFont::TFlashFont(TFlashMovie* owner) : TFlashIDObject(owner) {}

TFlashFont::TFlashFont(TFlashMovie* owner, uint16_t size, bool italic, bool bold, std::u16string_view name,
                       bool deviceFont)
    : TFlashIDObject(owner), Bold(bold), Italic(italic), DeviceFont(deviceFont), name_(name) {
  // The size is given in the movie's units and stored multiplied by the owner's unit multiplier.
  SetSize(size);
}

TFlashFont::~TFlashFont() = default;

void TFlashFont::Assign(const TBasedSWFObject& source) {
  // When the source is not a TFlashFont, only the base part is copied.
  TFlashIDObject::Assign(source);
  auto* s = dynamic_cast<const TFlashFont*>(&source);
  if (!s) return;
  name_ = s->name_;
  Bold = s->Bold;
  Italic = s->Italic;
  size_ = s->size_;
  charSet_ = s->charSet_;
  Encoding = s->Encoding;
  LanguageCode = s->LanguageCode;
  Ascent = s->Ascent;
  Descent = s->Descent;
  Leading = s->Leading;
  DeviceFont = s->DeviceFont;
  hasLayout_ = s->hasLayout_;
  metricsKnown_ = s->metricsKnown_;
  WideCodes = s->WideCodes;
  SmallText = s->SmallText;
  UsageFlags = s->UsageFlags;
  logFont_ = s->logFont_;
  // TFlashChar cannot be copied, so each glyph is rebuilt with its outline, advance, kerning and
  // flags.
  glyphs_.clear();
  for (const auto& g : s->glyphs_) {
    auto copy = std::make_unique<TFlashChar>(g->Code(), g->UnicodeCode(), g->Wide());
    copy->SetOutline(g->Outline());
    copy->Advance = g->Advance;
    if (g->Kerning) copy->Kerning = std::make_unique<TSWFKerningRecord>(*g->Kerning);
    copy->Used = g->Used;
    copy->Loaded = g->Loaded;
    glyphs_.push_back(std::move(copy));
  }
}

// Without an owner the multiplier is 1, so Size and SizeTwips agree.
int32_t TFlashFont::Multiplier() const { return Owner() ? Owner()->UnitMultiplier() : 1; }

// Integer division: with multiplier 20 and size_ 250, Size gives 12.
uint16_t TFlashFont::Size() const { return static_cast<uint16_t>(size_ / Multiplier()); }

void TFlashFont::SetSize(uint16_t size) { size_ = static_cast<uint16_t>(size * Multiplier()); }

// An unchanged charset returns early and keeps any hand-set Encoding and LanguageCode. The Hangul,
// GB2312 and Big5 cases change only LanguageCode.
void TFlashFont::SetCharSet(uint8_t charSet) {
  if (charSet == charSet_) return;
  charSet_ = charSet;
  switch (charSet) {
    case gdi::ANSI_CHARSET:
    case gdi::SYMBOL_CHARSET:
      Encoding = kEncodingANSI;
      LanguageCode = 0;
      break;
    case gdi::DEFAULT_CHARSET:
      Encoding = kEncodingOther;
      LanguageCode = 0;
      break;
    case gdi::SHIFTJIS_CHARSET:
      Encoding = kEncodingShiftJIS;
      LanguageCode = 2;
      break;
    case gdi::HANGUL_CHARSET:
      LanguageCode = 3;
      break;
    case gdi::GB2312_CHARSET:
      LanguageCode = 4;
      break;
    case gdi::CHINESEBIG5_CHARSET:
      LanguageCode = 5;
      break;
    default:
      Encoding = kEncodingOther;
      LanguageCode = 64;
  }
}

void TFlashFont::SetFromLogFont(const gdi::LogFont& logFont) {
  logFont_ = logFont;
  Bold = logFont.lfWeight == gdi::FW_BOLD;
  // The face name is cut at its first NUL.
  name_ = logFont.lfFaceName.substr(0, logFont.lfFaceName.find(u'\0'));
  Italic = logFont.lfItalic != 0;
  SetSize(static_cast<uint16_t>(std::llabs(logFont.lfHeight)));
  SetCharSet(logFont.lfCharSet);
  // The copy kept for outlines is always read at 1024 units per em, whatever the display size.
  logFont_.lfHeight = -kFontEmUnits;
  logFont_.lfWidth = 0;
  logFont_.lfEscapement = 0;
  logFont_.lfOrientation = 0;
}

void TFlashFont::SetHasLayout(bool value) {
  // The metrics are read only when layout goes from off to on.
  if (value && !hasLayout_) EnsureMetrics();
  hasLayout_ = value;
}

// --- characters

uint16_t TFlashFont::UnicodeOf(uint16_t code) const {
  // Codes above 255, and every code of a wide font, already are the character. Other codes go
  // through the code page, and the code itself is kept when the conversion gives nothing.
  if (code > 255 || WideCodes) return code;
  char c = static_cast<char>(code);
  std::u16string w = WidenFromCodePage(std::string_view(&c, 1));
  return w.empty() ? code : w[0];
}

void TFlashFont::AddChars(std::string_view chars) {
  for (char c : chars) AddChar(static_cast<uint8_t>(c));
}

void TFlashFont::AddWideChars(std::u16string_view chars) {
  // An empty string leaves WideCodes as it was.
  if (!chars.empty()) WideCodes = true;
  for (char16_t c : chars) AddChar(c);
}

void TFlashFont::AddCharSet(const std::array<uint8_t, 32>& set) {
  // Bit c of byte c / 8: code 65 is bit 1 of byte 8.
  for (int code = 0; code < 256; ++code)
    if (set[static_cast<size_t>(code / 8)] & (1u << (code % 8))) AddChar(static_cast<uint16_t>(code));
}

// glyphs_ stays in ascending order: codes from 128 on are compared with each glyph's UnicodeCode,
// lower codes with its Code. A match only increments Used. Otherwise the new glyph goes before the
// first larger entry: adding 66 to [65, 67] stops at 67 and inserts it between.
bool TFlashFont::AddChar(uint16_t code) {
  if (code >= 256) WideCodes = true;
  // Wide codes raise the owner to version 6 when it is lower.
  if (WideCodes && Owner() && Owner()->Version() < 6) Owner()->SetVersion(6);
  const uint16_t unicode = UnicodeOf(code);
  const uint16_t key = WideCodes ? code : unicode;
  auto it = glyphs_.begin();
  for (; it != glyphs_.end(); ++it) {
    uint16_t other = code >= 128 ? (*it)->UnicodeCode() : (*it)->Code();
    if (key == other) {
      ++(*it)->Used;
      return false;
    }
    if (key < other) break;
  }
  auto glyph = std::make_unique<TFlashChar>(code, unicode, WideCodes);
  glyph->Used = 1;
  glyphs_.insert(it, std::move(glyph));
  return true;
}

// Compares the stored code only, so it is the fallback for glyphs whose key differs.
TFlashChar* TFlashFont::FindChar(uint16_t code) const {
  for (const auto& g : glyphs_)
    if (g->Code() == code) return g.get();
  return nullptr;
}

TFlashChar* TFlashFont::GlyphOf(uint16_t code, bool wide) const {
  // The glyph AddChar gave the character: matched by character from 128 on,
  // by code below.
  const uint16_t key = wide ? code : UnicodeOf(code);
  for (const auto& g : glyphs_)
    if ((code >= 128 ? g->UnicodeCode() : g->Code()) == key) return g.get();
  // Added before the font turned to wide codes.
  return FindChar(code);
}

bool TFlashFont::WritesWideCodes() const {
  // A device font ignores the glyphs' own wide flags; an embedded font with any wide glyph writes
  // 16-bit codes.
  if (Encoding == kEncodingOther || WideCodes) return true;
  if (!DeviceFont)
    for (const auto& g : glyphs_)
      if (g->Wide()) return true;
  return false;
}

uint16_t TFlashFont::WrittenCode(const TFlashChar& glyph) const {
  // Wide output writes the character value; 8-bit output writes the original code.
  return WritesWideCodes() ? glyph.UnicodeCode() : glyph.Code();
}

std::vector<const TFlashChar*> TFlashFont::WrittenGlyphs() const {
  std::vector<const TFlashChar*> out;
  // A device font writes no glyphs. Glyphs with Used 0 are skipped.
  if (DeviceFont) return out;
  for (const auto& g : glyphs_)
    if (g->Used > 0) out.push_back(g.get());
  // The code table must ascend: players look codes up by bisection.
  std::stable_sort(out.begin(), out.end(),
                   [this](const TFlashChar* a, const TFlashChar* b) { return WrittenCode(*a) < WrittenCode(*b); });
  return out;
}

int TFlashFont::GlyphIndexOf(const TFlashChar* glyph) const {
  // Each call rebuilds and sorts the written list, so every lookup costs a full pass.
  std::vector<const TFlashChar*> written = WrittenGlyphs();
  auto it = std::find(written.begin(), written.end(), glyph);
  return it == written.end() ? -1 : static_cast<int>(it - written.begin());
}

// --- reading the face

gdi::LogFont TFlashFont::OutlineLogFont() const {
  // A logical font with a face name, as set by SetFromLogFont, is used unchanged.
  if (!logFont_.lfFaceName.empty() && logFont_.lfFaceName[0] != u'\0') return logFont_;
  gdi::LogFont lf;
  // Otherwise the first installed face found by name and charset is used, falling back to the bare
  // name. Its height, weight, italic and precision are then forced from the font's own fields.
  std::vector<gdi::EnumFontEntry> found = gdi::FontManager::ForThisThread().EnumFonts(name_, charSet_);
  if (!found.empty()) lf = found.front().logFont;
  if (lf.lfFaceName.empty()) lf.lfFaceName = name_;
  lf.lfHeight = -kFontEmUnits;
  lf.lfWidth = 0;
  lf.lfEscapement = 0;
  lf.lfOrientation = 0;
  lf.lfWeight = Bold ? gdi::FW_BOLD : gdi::FW_NORMAL;
  lf.lfItalic = Italic ? 1 : 0;
  lf.lfUnderline = 0;
  lf.lfStrikeOut = 0;
  lf.lfOutPrecision = SmallText ? gdi::OUT_STROKE_PRECIS : gdi::OUT_TT_PRECIS;
  return lf;
}

// Each call creates a new physical font; ReadMetrics, TextExtent and LoadGlyphs each make their
// own.
gdi::PhysicalFont TFlashFont::CreatePhysicalFont() const {
  return gdi::FontManager::ForThisThread().CreateFontIndirect(OutlineLogFont());
}

void TFlashFont::LoadGlyph(TFlashChar& glyph, const gdi::PhysicalFont& font) const {
  // The pen draws into the cleared outline, so reloading replaces the glyph instead of appending
  // to it.
  glyph.Outline().clear();
  TFlashEdges& pen = glyph.Edges();
  // The outline is requested by character value, not by written code.
  std::optional<gdi::GlyphOutline> outline = font.GetGlyphOutline(glyph.UnicodeCode(), gdi::GGO_NATIVE, OutlineMatrix());
  if (outline) {
    for (const gdi::TtPolygon& polygon : outline->polygons) {
      pen.MoveTo(RoundFixed(polygon.pfxStart.x), RoundFixed(polygon.pfxStart.y));
      for (const gdi::TtPolyCurve& curve : polygon.curves) {
        const auto& p = curve.apfx;
        if (curve.wType == gdi::TT_PRIM_LINE) {
          for (const gdi::PointFx& pt : p) pen.LineTo(RoundFixed(pt.x), RoundFixed(pt.y));
        } else if (curve.wType == gdi::TT_PRIM_QSPLINE && !p.empty()) {
          // Every point but the last is a control point; the on-curve points
          // between two controls are their midpoints.
          for (size_t i = 0; i + 1 < p.size(); ++i) {
            // Points P0, P1, P2 give a curve with control P0 ending at mid(P0, P1), then one with
            // control P1 ending at P2.
            bool last = i + 2 == p.size();
            int32_t ax = last ? RoundFixed(p[i + 1].x) : RoundHalf(p[i].x, p[i + 1].x);
            int32_t ay = last ? RoundFixed(p[i + 1].y) : RoundHalf(p[i].y, p[i + 1].y);
            pen.CurveTo(RoundFixed(p[i].x), RoundFixed(p[i].y), ax, ay);
          }
          // A spline with a single point becomes a straight line to it.
          if (p.size() == 1) pen.LineTo(RoundFixed(p[0].x), RoundFixed(p[0].y));
        }
      }
      pen.CloseShape();
    }
    // Outlines come y up; shapes are y down.
    pen.Mirror(false, true);
  }
  // A glyph without outline (a space, or one the face lacks) keeps an empty
  // list: the writer gives it the end record alone.
  bool drawn = std::any_of(glyph.Outline().begin(), glyph.Outline().end(),
                           [](const auto& r) { return r->RecordType != kShapeRecordStyleChange; });
  // An outline holding only moves and style changes counts as empty.
  if (!drawn) glyph.Outline().clear();
  // The advance is read even for an empty glyph. Loaded is set either way, so a glyph the face
  // lacks is not asked for again.
  glyph.Advance = font.GetCharABCWidth(glyph.UnicodeCode()).Advance();
  glyph.Loaded = true;
}

void TFlashFont::LoadGlyphs() {
  // The physical font is created only when some used glyph is still unloaded.
  bool pending = std::any_of(glyphs_.begin(), glyphs_.end(), [](const auto& g) { return g->Used > 0 && !g->Loaded; });
  if (!pending) return;
  gdi::PhysicalFont font = CreatePhysicalFont();
  for (auto& g : glyphs_)
    if (g->Used > 0 && !g->Loaded) LoadGlyph(*g, font);
}

void TFlashFont::ReadMetrics() {
  // The logical font has height -1024, so these metrics are in em units.
  gdi::TextMetric tm = CreatePhysicalFont().GetTextMetrics();
  Ascent = static_cast<int16_t>(tm.tmAscent);
  Descent = static_cast<int16_t>(tm.tmDescent);
  Leading = static_cast<int16_t>(tm.tmExternalLeading);
  metricsKnown_ = true;
}

void TFlashFont::EnsureMetrics() {
  // Zeros count as unread unless metricsKnown_ is set; any nonzero hand-set metric keeps the face
  // from being read.
  if (!metricsKnown_ && Ascent == 0 && Descent == 0 && Leading == 0) ReadMetrics();
}

gdi::FontSize TFlashFont::ScaleExtent(gdi::FontSize measured) const {
  // Scales from the 1024-unit font to twips: size_ 240 turns a measured width of 2048 into 480.
  double scale = static_cast<double>(size_) / kFontEmUnits;
  return {static_cast<int32_t>(std::lrint(measured.cx * scale)), static_cast<int32_t>(std::lrint(measured.cy * scale))};
}

gdi::FontSize TFlashFont::TextExtent(std::string_view text) {
  return ScaleExtent(CreatePhysicalFont().GetTextExtentPoint32(text));
}

gdi::FontSize TFlashFont::TextExtent(std::u16string_view text) {
  return ScaleExtent(CreatePhysicalFont().GetTextExtentPoint32W(text));
}

// --- writing

std::unique_ptr<TSWFDefineFont2> TFlashFont::MakeTag() {
  auto tag = std::make_unique<TSWFDefineFont2>();
  tag->FontId = CharacterId();
  // Without an owner the tag claims version 6.
  tag->Version = Owner() ? Owner()->Version() : 6;
  const bool wide = WritesWideCodes();
  if (!DeviceFont) LoadGlyphs();
  std::vector<const TFlashChar*> written = WrittenGlyphs();
  // Layout is written when it was turned on, or when glyphs are written for a font that serves
  // edit text. Metrics are ensured whenever either applies.
  const bool layout = hasLayout_ || (!written.empty() && ServesEditText());
  if (layout || !written.empty()) EnsureMetrics();
  tag->HasLayout = layout;
  tag->ShiftJIS = Encoding == kEncodingShiftJIS;
  tag->ANSI = Encoding == kEncodingANSI;
  tag->WideCodes = wide;
  tag->SmallText = SmallText;
  tag->Italic = Italic;
  tag->Bold = Bold;
  tag->LanguageCode = LanguageCode;
  tag->FontName = name_;
  tag->Ascent = static_cast<uint16_t>(Ascent);
  tag->Descent = static_cast<uint16_t>(Descent);
  tag->Leading = Leading;
  for (const TFlashChar* g : written) {
    tag->GlyphShapes.push_back(CloneShapeRecords(g->Outline()));
    tag->CodeTable.push_back(WrittenCode(*g));
    // Advances are clamped to the 16-bit range of the advance table. Each written glyph gets an
    // empty bounds entry, and kerning comes only from glyphs that have a record.
    tag->AdvanceTable.push_back(static_cast<int16_t>(std::clamp<int32_t>(g->Advance, -32768, 32767)));
    tag->BoundsTable.emplace_back();
    if (g->Kerning) tag->KerningTable.push_back(*g->Kerning);
  }
  return tag;
}

bool TFlashFont::ServesEditText() const {
  // The dynamic-text flag settles it; otherwise every text of the owner is scanned for an edit
  // text using this font.
  if (UsageFlags & kUsedByDynamicText) return true;
  if (!Owner()) return false;
  TFlashTextList& texts = Owner()->Texts();
  for (int i = 0; i < texts.Count(); ++i) {
    auto* text = dynamic_cast<TFlashText*>(texts.Items(i));
    if (text && text->IsEditText && text->Font() == this) return true;
  }
  return false;
}

// A new tag is built on each write, loading any pending glyphs first.
void TFlashFont::WriteToStream(TBitsEngine& be) { MakeTag()->WriteToStream(be); }

// --- loading from tags

void TFlashFont::LoadFromTag(const TSWFDefineFont2& tag) {
  // DefineFont3 glyphs live on a 20480-unit em square.
  const double scale = tag.TagID == 75 ? 1.0 / 20 : 1.0;
  // Tag id 75 is DefineFont3. The factor 1/20 maps 20480 units to 1024, so an advance of 10240
  // becomes 512.
  auto scaled = [scale](int32_t v) { return static_cast<int32_t>(std::lrint(v * scale)); };
  name_ = tag.FontName;
  Bold = tag.Bold;
  Italic = tag.Italic;
  SmallText = tag.SmallText;
  WideCodes = tag.WideCodes;
  Encoding = tag.ShiftJIS ? kEncodingShiftJIS : tag.ANSI ? kEncodingANSI : kEncodingOther;
  LanguageCode = tag.LanguageCode;
  hasLayout_ = tag.HasLayout;
  Ascent = static_cast<int16_t>(scaled(tag.Ascent));
  Descent = static_cast<int16_t>(scaled(tag.Descent));
  Leading = static_cast<int16_t>(scaled(tag.Leading));
  metricsKnown_ = true;
  // A tag without glyph shapes is taken as a device font.
  DeviceFont = tag.GlyphShapes.empty();
  glyphs_.clear();
  for (size_t i = 0; i < tag.CodeTable.size(); ++i) {
    uint16_t code = tag.CodeTable[i];
    auto glyph = std::make_unique<TFlashChar>(code, WideCodes ? code : UnicodeOf(code), WideCodes);
    if (i < tag.GlyphShapes.size()) glyph->SetOutline(scale == 1.0 ? tag.GlyphShapes[i] : ScaleGlyph(tag.GlyphShapes[i], scale));
    if (i < tag.AdvanceTable.size()) glyph->Advance = scaled(tag.AdvanceTable[i]);
    // Only the first kerning record whose first code matches is kept, with its adjustment scaled.
    for (const auto& k : tag.KerningTable)
      if (k.KerningCode1 == code) {
        glyph->Kerning = std::make_unique<TSWFKerningRecord>(k);
        glyph->Kerning->KerningAdjustment = static_cast<int16_t>(scaled(k.KerningAdjustment));
        break;
      }
    glyph->Used = 1;
    glyph->Loaded = true;
    glyphs_.push_back(std::move(glyph));
  }
  // Sorted by code alone; glyphs with equal codes keep their tag order.
  std::stable_sort(glyphs_.begin(), glyphs_.end(), [](const auto& a, const auto& b) { return a->Code() < b->Code(); });
}

bool TFlashFont::LoadFromSWF(const std::vector<uint8_t>& swfBytes) {
  TByteSpanStream in(swfBytes.data(), swfBytes.size());
  TSWFStreamReader reader(in);
  // Bytes without a valid signature give false before any parsing.
  if (!reader.SignatureValid()) return false;
  reader.ParseTags();
  for (int i = 0; i < reader.TagCount(); ++i) {
    auto* tag = dynamic_cast<TSWFDefineFont2*>(reader.TagInfo(i).TagObject());
    if (!tag) continue;
    // A named font skips tags that differ in name, italic or bold; an unnamed font takes the first
    // font tag.
    if (!name_.empty() && (tag->FontName != name_ || tag->Italic != Italic || tag->Bold != Bold)) continue;
    LoadFromTag(*tag);
    return true;
  }
  return false;
}

bool TFlashFont::LoadFromSWFFile(const std::string& fileName) {
  TFileStream f(fileName, TFileMode::OpenRead);
  // The whole file is read into memory; an empty file passes empty bytes on to LoadFromSWF.
  std::vector<uint8_t> bytes(static_cast<size_t>(f.Size()));
  if (!bytes.empty()) f.ReadBuffer(bytes.data(), bytes.size());
  return LoadFromSWF(bytes);
}

}  // namespace sw
