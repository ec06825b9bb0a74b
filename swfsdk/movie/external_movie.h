// TFlashExternalMovie: the content of another SWF file brought into the
// movie being built. The foreign file is loaded and cut into tag objects at
// creation; its characters take ids that do not collide with the host's,
// and its tags are written into the host's body when the host is made:
// straight into the main timeline, or with the foreign timeline wrapped into
// a sprite the host places like its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "movie/flash_object.h"
#include "movie/sprite.h"
#include "swf/stream_reader.h"

namespace sw {

// How the foreign file is merged into the host.
enum TImportMode : uint8_t {
  imRoot = 0,         // every tag into the main timeline, frames included
  imResource = 1,     // definitions only
  imNoFrameRoot = 2,  // definitions and display-list tags, no frames
  imSprite = 3,       // definitions into the main timeline, the timeline into Sprite
};

// "ROOT", "RESOURCE", "NOFRAMEROOT", "SPRITE"; "" for other values.
const char* ImportModeName(uint8_t mode);

class TFlashExternalMovie : public TFlashIDObject {
 public:
  // Asked for every foreign tag that would be written; setting `write` to
  // false leaves it out.
  using TTagEvent = std::function<void(TSWFObject& tag, bool& write)>;

  // Loads the file; one that cannot be opened throws the file system's error.
  TFlashExternalMovie(TFlashMovie* movie, const std::string& fileName);
  // Loads from the stream's position; the reader keeps a copy of the body,
  // so the stream may be released afterwards. `sourceName` names the source
  // in error messages.
  TFlashExternalMovie(TFlashMovie* movie, TStream& stream, const std::string& sourceName = "");
  ~TFlashExternalMovie() override;

  void Assign(const TBasedSWFObject& source) override;
  // Mode 0 adds the foreign frames to the host's frame count.
  void PrepareMovieWrite(TMovieWriteState& state) override;
  // Writes the foreign tags by the import mode; nothing for a file that
  // held no records. Each run rebuilds Sprite's timeline and, when
  // RenameFonts, draws a new font-name prefix from the host's engine.
  void WriteToStream(TBitsEngine& be) override;

  // Ids the foreign file needs: one per character definition plus one per
  // entry of every ImportAssets / ImportAssets2 record; 0 without records.
  uint32_t CountCharacters() const;
  // Renumbers the foreign characters from firstID; returns the next free id.
  uint16_t RenumberCharacters(uint16_t firstID);

  TSWFStreamReader& Reader() { return *reader_; }
  // The wrapping sprite of mode 3 (owned here, listed in the host's sprite
  // list only); null in the other modes.
  TFlashSprite* Sprite() const { return sprite_.get(); }
  // Creates Sprite with this object's id and the reader's frame count, and
  // lists it in the host's sprites (mode 3 attach).
  TFlashSprite& CreateSprite();
  // The file name, or the name given with a stream.
  const std::string& SourceName() const { return sourceName_; }

  uint8_t ImportMode = imRoot;
  TTagEvent OnTag;
  bool RenameFonts = true;

 private:
  void WriteRaw(TBitsEngine& be, const TSWFTagInfo& info) const;

  std::unique_ptr<TSWFStreamReader> reader_;
  std::unique_ptr<TFlashSprite> sprite_;
  std::string sourceName_;
};

// Puts the font-name prefix before the value of every face attribute inside
// the tags of an HTML text; text between the tags is left alone.
std::u16string PrefixHtmlFontFaces(const std::u16string& html, const std::u16string& prefix);

}  // namespace sw
