/*
 * Builds a small foreign SWF in memory from the movie and tag classes, and reads any SWF back for
 * checking. MakeForeignMovie adds the ten characters in order, so each one takes the next id from
 * NextCharacterId. It then adds records that refer to those ids, the header records an import is
 * expected to drop, and a two-frame main timeline, and saves the whole movie to bytes. CheckBody
 * parses a file with TSWFStreamReader and collects the top-level record codes, the ids each record
 * defines and the ids records refer to. It then lists the references that no record defines, and
 * Duplicates reports ids that were defined twice.
 */
#include "foreign_movie.h"

#include <algorithm>
#include <map>
#include <memory>

#include "../images/bmp_builder.h"
#include "movie/button.h"
#include "movie/flash_movie.h"
#include "movie/image.h"
#include "movie/morph_shape.h"
#include "movie/place_object.h"
#include "movie/shape.h"
#include "movie/sprite.h"
#include "swf/action_tags.h"
#include "swf/control_tags.h"
#include "swf/edit_text_tag.h"
#include "swf/font_tags.h"
#include "swf/sound_tags.h"
#include "swf/stream_reader.h"
#include "swf/text_tags.h"

namespace swtest {

using namespace sw;

namespace {

void Trace(TSWFActionList& list, const char* text) {
  // The string is pushed first so that the trace action that follows takes it off the stack and
  // prints it.
  list.Add<TSWFActionPush>().AddValue(text);
  list.Add<TSWFActionTrace>();
}

}  // namespace

Bytes MakeForeignMovie(const std::u16string& htmlText) {
  TFlashMovie movie(0, 0, 100, 80, 12, true);
  movie.SetVersion(8);
  // The file attributes, metadata, background colour and protection set here become header
  // records, which the tests check are missing after an import.
  movie.UseFileAttributes = true;
  movie.FileAttributes().HasMetadata = true;
  movie.MetadataText = "<rdf/>";
  movie.BackgroundColor().SetRGB(PackRGBA(0, 0, 255, 0));
  movie.Protected = true;

  // 1, 2: a 2 x 2 bitmap and a shape filled with it.
  Bytes bmp = MakeBmp(2, 2, 24, 0, {}, {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0});
  TFlashImage& image = movie.AddImage();
  TByteSpanStream bmpStream(bmp.data(), bmp.size());
  image.LoadFromStream(bmpStream);
  movie.AddShapeImage(image);
  // 3: a red square.
  TFlashShape& square = movie.AddRectangle(0, 0, 40, 40);
  square.SetSolidColor(PackRGBA(255, 0, 0, 255));
  // 4: a morph shape.
  TFlashMorphShape& morph = movie.AddMorphShape();
  morph.Version2 = true;
  morph.SetStartBound(0, 0, 10, 10);
  morph.SetEndBound(0, 0, 20, 20);
  morph.SetSolidColor(0xFF0000FF, 0xFF00FF00);
  morph.StartEdges().MoveTo(0, 0);
  morph.StartEdges().Rectangle(10, 10);
  morph.EndEdges().MoveTo(0, 0);
  morph.EndEdges().Rectangle(20, 20);
  // 5: a font, with a font info naming another face.
  auto font = std::make_unique<TSWFDefineFont2>();
  // Tags built by hand take their ids from NextCharacterId++ themselves, so they continue after
  // the ids that the Add calls assigned and keep ids 1 to 10 in file order.
  font->FontId = movie.NextCharacterId++;
  font->FontName = u"Arial";
  uint16_t fontId = font->FontId;
  movie.Add(std::move(font));
  auto fontInfo = std::make_unique<TSWFDefineFontInfo2>();
  fontInfo->FontId = fontId;
  // The face name differs from the DefineFont2 name, so the tests can tell that both names were
  // given the prefix.
  fontInfo->FontName = u"Courier";
  movie.Add(std::move(fontInfo));
  // 6: an HTML edit text on that font.
  auto edit = std::make_unique<TSWFDefineEditText>();
  edit->CharacterId = movie.NextCharacterId++;
  edit->Bounds = TSWFRect(0, 0, 2000, 400);
  edit->HasText = true;
  edit->HTML = true;
  edit->HasFont = true;
  edit->FontId = fontId;
  edit->FontHeight = 240;
  edit->InitialText = htmlText;
  uint16_t editId = edit->CharacterId;
  movie.Add(std::move(edit));
  // 7: a sound (a few silent 8-bit samples).
  auto sound = std::make_unique<TSWFDefineSound>();
  sound->SoundId = movie.NextCharacterId++;
  sound->SoundRate = 1;
  sound->SampleCount = 4;
  sound->SetDataBytes({128, 128, 128, 128});
  uint16_t soundId = sound->SoundId;
  movie.Add(std::move(sound));
  // 8: a sprite of two frames placing the square.
  TFlashSprite& sprite = movie.AddSprite();
  sprite.PlaceObject(&square, 1);
  sprite.ShowFrame();
  sprite.ShowFrame();
  // 9: a button on the square.
  TFlashButton& button = movie.AddButton(true);
  // Giving all four states the square makes the button refer to the square's id, and an import has
  // to renumber that reference.
  button.ButtonTag().AddRecord(bsUp | bsOver | bsDown | bsHitTest, square.CharacterId(), 1);
  // 10: a video stream, a code our reader keeps as bytes.
  auto video = std::make_unique<TSWFByteCodeTag>(60);
  // The video record is raw bytes, so its id is taken by hand and written little-endian into the
  // first two bytes, which is where CheckBody reads the ids of raw definitions.
  uint16_t videoId = movie.NextCharacterId++;
  video->SetDataBytes({static_cast<uint8_t>(videoId), static_cast<uint8_t>(videoId >> 8), 1, 0, 16, 0, 16, 0, 0, 2});
  movie.Add(std::move(video));

  // References to the characters above.
  auto grid = std::make_unique<TSWFDefineScalingGrid>();
  // Each record from here to the export refers to an earlier character (the sprite, the font, the
  // edit text or the square), which gives the import references to remap.
  grid->CharacterId = sprite.CharacterId();
  grid->Splitter = TSWFRect(20, 20, 60, 60);
  movie.Add(std::move(grid));
  auto fontName = std::make_unique<TSWFDefineFontName>();
  fontName->FontId = fontId;
  fontName->FontName = "Arial";
  movie.Add(std::move(fontName));
  auto zones = std::make_unique<TSWFDefineFontAlignZones>();
  zones->FontId = fontId;
  movie.Add(std::move(zones));
  auto csm = std::make_unique<TSWFCSMTextSettings>();
  csm->TextId = editId;
  movie.Add(std::move(csm));
  movie.ExportAssets("square", square.CharacterId());
  auto debug = std::make_unique<TSWFEnableDebugger2>();
  movie.Add(std::move(debug));

  // Frame 1: the square at depth 1, a sound start, a trace, a label.
  movie.PlaceObject(&square, 1);
  movie.StartSound(soundId);
  auto f1 = std::make_unique<TSWFDoAction>();
  Trace(f1->Actions(), "f1");
  movie.SetFrameActionsObject(std::move(f1));
  movie.FrameLabel = "one";
  movie.ShowFrame();
  // Frame 2: the sprite at depth 2, a trace.
  movie.PlaceObject(&sprite, 2);
  auto f2 = std::make_unique<TSWFDoAction>();
  Trace(f2->Actions(), "f2");
  movie.SetFrameActionsObject(std::move(f2));
  movie.ShowFrame();
  // The stream is made from the added objects before saving, in the same order that Save in the
  // import tests uses.
  movie.MakeStream();
  TMemoryStream out;
  movie.SaveToStream(out);
  return out.Bytes();
}

std::vector<uint16_t> TBodyCheck::Duplicates() const {
  std::map<uint16_t, int> seen;
  std::vector<uint16_t> twice;
  for (uint16_t id : defined)
    if (++seen[id] == 2) twice.push_back(id);
  return twice;
}

TBodyCheck CheckBody(const Bytes& swf) {
  TByteSpanStream in(swf.data(), swf.size());
  TSWFStreamReader reader(in);
  reader.ParseTags(true, false);
  TBodyCheck check;
  // This count comes from the file header, and the tests compare it with the ShowFrame records
  // counted below.
  check.frameCount = reader.FrameCount();
  std::set<uint16_t> referenced;
  for (int i = 0; i < reader.TagCount(); ++i) {
    TSWFTagInfo& info = reader.TagInfo(i);
    TSWFObject* tag = info.TagObject();
    uint16_t code = tag->FileTagID();
    check.codes.push_back(code);
    if (code == 1) ++check.showFrames;
    // Raw records show no parsed fields. A definition is read from its first two bytes only when
    // its code is a character definition code and at least two bytes are present, and the continue
    // skips reference collection for every raw record.
    if (auto* raw = dynamic_cast<TSWFByteCodeTag*>(tag)) {
      Bytes data = raw->DataBytes();
      if (IsCharacterDefinitionCode(code) && data.size() >= 2)
        check.defined.push_back(static_cast<uint16_t>(data[0] | (data[1] << 8)));
      continue;
    }
    tag->VisitDefinedIds([&](uint16_t& id) { check.defined.push_back(id); });
    tag->VisitReferencedIds([&](uint16_t& id) { referenced.insert(id); });
  }
  // The referenced ids are kept in a set, so each undefined id is reported once, in ascending
  // order.
  for (uint16_t id : referenced)
    if (std::find(check.defined.begin(), check.defined.end(), id) == check.defined.end())
      check.undefinedReferences.push_back(id);
  return check;
}

}  // namespace swtest
