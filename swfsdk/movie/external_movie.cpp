#include "movie/external_movie.h"

#include <random>

#include "movie/flash_movie.h"
#include "swf/control_tags.h"
#include "swf/edit_text_tag.h"
#include "swf/font_tags.h"
#include "swf/tag_registry.h"

namespace sw {

const char* ImportModeName(uint8_t mode) {
  switch (mode) {
    case imRoot: return "ROOT";
    case imResource: return "RESOURCE";
    case imNoFrameRoot: return "NOFRAMEROOT";
    case imSprite: return "SPRITE";
    default: return "";
  }
}

namespace {

// End, SetBackgroundColor, Protect, EnableDebugger(2), FileAttributes and
// Metadata belong to the host's header, never to an imported body.
bool IsNeverCopiedCode(uint16_t code) {
  switch (code) {
    case 0: case 9: case 24: case 58: case 64: case 69: case 77:
      return true;
    default:
      return false;
  }
}

bool IsDisplayListOrStartSoundCode(uint16_t code) {
  switch (code) {
    case 4: case 5: case 15: case 26: case 28: case 70:
      return true;
    default:
      return false;
  }
}

bool IsPlacementCode(uint16_t code) { return code == 4 || code == 26 || code == 70; }

// The records that make up a timeline (besides ShowFrame): in sprite mode
// they move into the wrapping sprite.
bool IsTimelineCode(uint16_t code) {
  switch (code) {
    case 4: case 5: case 12: case 15: case 18: case 19: case 26: case 28: case 43: case 45: case 70:
      return true;
    default:
      return false;
  }
}

bool IsSpaceChar(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool EqualsNoCase(const std::u16string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char16_t c = a[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != static_cast<char16_t>(b[i])) return false;
  }
  return i == a.size() && !b[i];
}

std::u16string AsciiToUtf16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

std::u16string PrefixHtmlFontFaces(const std::u16string& html, const std::u16string& prefix) {
  std::u16string out;
  out.reserve(html.size() + prefix.size());
  const size_t n = html.size();
  size_t i = 0;
  while (i < n) {
    if (html[i] != u'<') {
      out += html[i++];
      continue;
    }
    out += html[i++];
    bool elementName = true;
    while (i < n && html[i] != u'>') {
      char16_t c = html[i];
      if (IsSpaceChar(c) || c == u'/' || c == u'=') {
        out += html[i++];
        continue;
      }
      if (c == u'"' || c == u'\'') {  // a quoted run that belongs to no attribute
        out += html[i++];
        while (i < n && html[i] != c) out += html[i++];
        if (i < n) out += html[i++];
        continue;
      }
      size_t start = i;
      while (i < n && !IsSpaceChar(html[i]) && html[i] != u'=' && html[i] != u'>' && html[i] != u'/' &&
             html[i] != u'"' && html[i] != u'\'') {
        ++i;
      }
      std::u16string name = html.substr(start, i - start);
      out += name;
      bool face = !elementName && EqualsNoCase(name, "face");
      elementName = false;
      size_t j = i;
      while (j < n && IsSpaceChar(html[j])) ++j;
      if (j >= n || html[j] != u'=') continue;
      out.append(html, i, j + 1 - i);
      i = j + 1;
      while (i < n && IsSpaceChar(html[i])) out += html[i++];
      if (i < n && (html[i] == u'"' || html[i] == u'\'')) {
        char16_t quote = html[i];
        out += html[i++];
        if (face) out += prefix;
        while (i < n && html[i] != quote) out += html[i++];
        if (i < n) out += html[i++];
      } else if (i < n && html[i] != u'>') {
        if (face) out += prefix;
        while (i < n && !IsSpaceChar(html[i]) && html[i] != u'>') out += html[i++];
      }
    }
    if (i < n) out += html[i++];
  }
  return out;
}

TFlashExternalMovie::TFlashExternalMovie(TFlashMovie* movie, const std::string& fileName)
    : TFlashIDObject(movie), reader_(std::make_unique<TSWFStreamReader>()), sourceName_(fileName) {
  reader_->LoadFromFile(fileName);
}

TFlashExternalMovie::TFlashExternalMovie(TFlashMovie* movie, TStream& stream, const std::string& sourceName)
    : TFlashIDObject(movie), reader_(std::make_unique<TSWFStreamReader>(stream)),
      sourceName_(sourceName.empty() ? "stream" : sourceName) {}

TFlashExternalMovie::~TFlashExternalMovie() = default;

void TFlashExternalMovie::Assign(const TBasedSWFObject& source) {
  TFlashIDObject::Assign(source);
  if (auto* s = dynamic_cast<const TFlashExternalMovie*>(&source); s && s != this) {
    ImportMode = s->ImportMode;
    OnTag = s->OnTag;
    RenameFonts = s->RenameFonts;
  }
}

uint32_t TFlashExternalMovie::CountCharacters() const {
  uint32_t count = 0;
  for (int i = 0; i < reader_->TagCount(); ++i) {
    const TSWFTagInfo& info = reader_->TagInfo(i);
    const TSWFObject* tag = info.TagObject();
    uint16_t code = tag ? tag->FileTagID() : info.TagID;
    if (IsCharacterDefinitionCode(code)) ++count;
    if (auto* imports = dynamic_cast<const TSWFImportAssets*>(tag)) count += static_cast<uint32_t>(imports->Assets.size());
  }
  return count;
}

uint16_t TFlashExternalMovie::RenumberCharacters(uint16_t firstID) { return reader_->RenumberCharacters(firstID); }

TFlashSprite& TFlashExternalMovie::CreateSprite() {
  sprite_ = std::make_unique<TFlashSprite>(Owner());
  sprite_->SetCharacterId(CharacterId());
  sprite_->SetFrameCount(reader_->FrameCount());
  if (Owner()) Owner()->Sprites().Add(sprite_.get());
  return *sprite_;
}

void TFlashExternalMovie::PrepareMovieWrite(TMovieWriteState& state) {
  if (ImportMode != imRoot && ImportMode != imNoFrameRoot) return;
  for (int i = 0; i < reader_->TagCount(); ++i) {
    const TSWFTagInfo& info = reader_->TagInfo(i);
    uint16_t code = info.TagObject() ? info.TagObject()->FileTagID() : info.TagID;
    if (code == 1 && ImportMode == imRoot) ++state.Frames;
    if (IsPlacementCode(code)) state.Placed = true;
  }
}

void TFlashExternalMovie::WriteRaw(TBitsEngine& be, const TSWFTagInfo& info) const {
  const auto& body = reader_->BodyStream().Bytes();
  size_t at = static_cast<size_t>(info.Position) + (info.LongHeader ? 6 : 2);
  be.FlushBits(true);
  WriteRecordHeader(be.Stream(), info.TagID, static_cast<uint32_t>(info.BodySize), info.LongHeader);
  be.Stream().Write(body.data() + at, static_cast<size_t>(info.BodySize));
}

void TFlashExternalMovie::WriteToStream(TBitsEngine& be) {
  if (reader_->TagCount() == 0) return;
  std::u16string prefix;
  if (RenameFonts) {
    std::uniform_int_distribution<int> draw(0, 65534);
    int value;
    if (Owner()) {
      value = draw(Owner()->RandomEngine());
    } else {
      std::mt19937 engine{std::random_device{}()};
      value = draw(engine);
    }
    prefix = AsciiToUtf16(std::to_string(value));
  }
  if (ImportMode == imSprite) {
    if (sprite_) {
      sprite_->Objects().clear();
      sprite_->SetFrameCount(0);
    } else {
      CreateSprite();
      sprite_->SetFrameCount(0);
    }
  }

  for (int i = 0; i < reader_->TagCount(); ++i) {
    const TSWFTagInfo& info = reader_->TagInfo(i);
    TSWFObject* tag = info.TagObject();
    uint16_t code = tag ? tag->FileTagID() : info.TagID;
    // Records kept as bytes follow the same rules by their code, so that a
    // raw End or ShowFrame never cuts the host's timeline.
    bool write = !IsNeverCopiedCode(code);
    if (write && code == 1 && (ImportMode == imResource || ImportMode == imNoFrameRoot)) write = false;
    if (write && ImportMode == imResource && IsDisplayListOrStartSoundCode(code)) write = false;
    if (write && tag && OnTag) OnTag(*tag, write);
    if (!write) continue;

    if (ImportMode == imSprite && code == 1) {
      sprite_->ShowFrame();
      continue;
    }
    if (ImportMode == imSprite && IsTimelineCode(code)) {
      std::unique_ptr<TSWFObject> copy;
      if (tag) {
        copy = CloneTagObject(*tag);
      } else {
        auto raw = std::make_unique<TSWFByteCodeTag>(info.TagID);
        const auto& body = reader_->BodyStream().Bytes();
        auto from = body.begin() + static_cast<std::ptrdiff_t>(info.Position + (info.LongHeader ? 6 : 2));
        raw->SetDataBytes(std::vector<uint8_t>(from, from + info.BodySize));
        copy = std::move(raw);
      }
      sprite_->Objects().push_back(std::move(copy));
      continue;
    }
    if (!tag) {
      WriteRaw(be, info);
      continue;
    }
    if (RenameFonts && tag->TagID == code) {
      if (auto* info13 = dynamic_cast<const TSWFDefineFontInfo*>(tag); info13 && !info13->FontName.empty()) {
        auto copy = CloneTagObject(*tag);
        auto& font = static_cast<TSWFDefineFontInfo&>(*copy);
        font.FontName = prefix + font.FontName;
        copy->WriteToStream(be);
        continue;
      }
      if (auto* font2 = dynamic_cast<const TSWFDefineFont2*>(tag); font2 && !font2->FontName.empty()) {
        auto copy = CloneTagObject(*tag);
        auto& font = static_cast<TSWFDefineFont2&>(*copy);
        font.FontName = prefix + font.FontName;
        copy->WriteToStream(be);
        continue;
      }
      if (auto* edit = dynamic_cast<const TSWFDefineEditText*>(tag);
          edit && edit->HasText && edit->HTML && !edit->InitialText.empty()) {
        auto copy = CloneTagObject(*tag);
        auto& field = static_cast<TSWFDefineEditText&>(*copy);
        field.InitialText = PrefixHtmlFontFaces(field.InitialText, prefix);
        copy->WriteToStream(be);
        continue;
      }
    }
    tag->WriteToStream(be);
  }
  if (ImportMode == imSprite) sprite_->WriteToStream(be);
}

// --- the movie's factory

namespace {

TFlashExternalMovie& Attach(TFlashMovie& movie, std::unique_ptr<TFlashExternalMovie> external, uint8_t importMode,
                            bool renumber) {
  external->ImportMode = importMode;
  external->Reader().ParseTags(true, false);
  // Ids are 16-bit: an import that would run past the last one would make
  // the host hand out ids that are already taken.
  uint32_t own = movie.NextCharacterId;
  uint32_t count = external->CountCharacters();
  uint32_t next = own + count + 1 + (importMode == imSprite ? 1 : 0);
  if (own == 0 || next > 0xFFFF) {
    throw ESWFError("Cannot import \"" + external->SourceName() + "\": its " + std::to_string(count) +
                    " characters need more ids than the movie has left (ids end at 65535)");
  }
  TFlashExternalMovie& ref = *external;
  movie.AddObject(std::move(external));
  ref.SetOwner(&movie);
  ref.SetCharacterId(static_cast<uint16_t>(own));
  if (renumber) ref.RenumberCharacters(static_cast<uint16_t>(importMode == imSprite ? own + 1 : own));
  movie.NextCharacterId = static_cast<uint16_t>(next);
  if (importMode == imSprite) ref.CreateSprite();
  return ref;
}

}  // namespace

TFlashExternalMovie& TFlashMovie::AddExternalMovie(const std::string& fileName, uint8_t importMode, bool renumber) {
  return Attach(*this, std::make_unique<TFlashExternalMovie>(this, fileName), importMode, renumber);
}

TFlashExternalMovie& TFlashMovie::AddExternalMovie(TStream& stream, uint8_t importMode, bool renumber,
                                                   const std::string& sourceName) {
  return Attach(*this, std::make_unique<TFlashExternalMovie>(this, stream, sourceName), importMode, renumber);
}

}  // namespace sw
