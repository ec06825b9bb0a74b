// TFlashMovie: the high-level movie builder. An SWF stream that owns the
// ordered list of everything that goes into the movie, hands out character
// ids, collects the frame structure and serialises the list into the body
// (MakeStream). SaveToFile / SaveToStream of the base write the file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "movie/flash_object.h"
#include "movie/object_list.h"
#include "swf/control_tags.h"
#include "swf/remove_object.h"
#include "swf/start_sound.h"
#include "swf/swf_stream.h"

namespace sw {

class TCompileContext;
class TFlashCanvas;
class TFlashActionScript;
class TFlashButton;
class TFlashExternalMovie;
class TFlashMorphShape;
class TFlashPlaceObject;
class TFlashShape;
class TFlashFont;
class TFlashImage;
class TFlashSound;
class TFlashText;
class TFlashSprite;
class TFlashVisualObject;
struct TEdgePoint;
namespace gdi {
struct LogFont;
}

class TFlashMovie : public TBasedSWFStream {
 public:
  // Coordinates in pixels when systemCoord, else in twips.
  TFlashMovie(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax, double fps, bool systemCoord = true);
  ~TFlashMovie() override;

  void Changed() override;
  int FindFrame(int frameNumber) override;
  // Header tags (FileAttributes, Metadata, SetBackgroundColor, the stream
  // sound's head, Protect), the objects in list order (a stream block before
  // each ShowFrame), a ShowFrame when something was placed but no
  // frame shown, and End. Raises Version to the highest MinVersion.
  void MakeStream() override;
  void MoveResources(int toFrame, int fromFrame, int untilFrame) override;

  // Everything that is written, in writing order (owned).
  std::vector<std::unique_ptr<TBasedSWFObject>>& Objects() { return objects_; }
  // Puts an object into Objects by the rules of AddMode / InsertPosition.
  TBasedSWFObject& AddObject(std::unique_ptr<TBasedSWFObject> object);
  template <class T>
  T& Add(std::unique_ptr<T> object) {
    T& ref = *object;
    AddObject(std::move(object));
    return ref;
  }
  // For the character factories: binds the object to the movie, gives it the
  // next character id, adds it and lists it in `list` (when given).
  template <class T>
  T& AddCharacter(std::unique_ptr<T> object, TFlashObjectList* list = nullptr) {
    T& ref = *object;
    ref.SetOwner(this);
    ref.SetCharacterId(NextCharacterId);
    AddObject(std::move(object));
    if (list) list->Add(&ref);
    ++NextCharacterId;
    return ref;
  }

  // Shape factories; coordinates in the movie's units.
  // The given shape, or a new empty one.
  TFlashShape& AddShape(std::unique_ptr<TFlashShape> shape = nullptr);
  TFlashShape& AddRectangle(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax);
  TFlashShape& AddEllipse(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax);
  // An open outline: no end record.
  TFlashShape& AddLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  TFlashShape& AddCubicBezier(const TEdgePoint& p0, const TEdgePoint& c1, const TEdgePoint& c2, const TEdgePoint& p1);
  TFlashMorphShape& AddMorphShape(std::unique_ptr<TFlashMorphShape> shape = nullptr);
  // Image factories (movie/image.h): an image, loaded when a file is named;
  // a rectangle of the image's size filled with it (clipped, fitted).
  TFlashImage& AddImage(const std::string& fileName = "");
  TFlashShape& AddShapeImage(TFlashImage& image);
  // A sound (movie/sound.h), loaded when the file exists.
  TFlashSound& AddSound(const std::string& fileName);
  // The stream sound of the main timeline, created on first access; from
  // then on the movie writes its stream head and a block before every frame.
  TFlashSound& BackgroundSound();
  TFlashSound* BackgroundSoundOrNull() const { return backgroundSound_.get(); }
  bool HasStreamSound() const { return hasStreamSound_; }

  // Font and text factories (movie/flash_font.h, movie/flash_text.h); sizes
  // and rectangles in the movie's units, colours packed with alpha.
  // A device font without name.
  TFlashFont& AddFont();
  // From a logical font; asDevice is set before the font takes it.
  TFlashFont& AddFont(const gdi::LogFont& logFont, bool asDevice);
  TFlashFont& AddFont(std::u16string_view name, bool bold, bool italic, uint16_t size, bool asDevice);
  TFlashText& AddText();
  // Static texts in a rectangle.
  TFlashText& AddText(std::string_view text, uint32_t rgba, TFlashFont* font, const TRect& bounds);
  TFlashText& AddText(std::u16string_view text, uint32_t rgba, TFlashFont* font, const TRect& bounds);
  // A static text anchored at (x, y) with an alignment of TFlashText.
  TFlashText& AddText(std::u16string_view text, uint32_t rgba, TFlashFont* font, int32_t x, int32_t y,
                      uint8_t align);
  // A read-only edit text in the rectangle showing the variable.
  TFlashText& AddDynamicText(std::string_view variable, std::string_view text, uint32_t rgba, TFlashFont* font,
                             const TRect& bounds);
  TFlashText& AddDynamicText(std::string_view variable, std::u16string_view text, uint32_t rgba, TFlashFont* font,
                             const TRect& bounds);

  // Placements, sprites and buttons (movie/place_object.h, movie/sprite.h,
  // movie/button.h). A placement without object changes what is at the depth.
  TFlashPlaceObject& PlaceObject(TFlashVisualObject* visual, uint16_t depth);
  TFlashPlaceObject& PlaceObject(uint16_t depth);
  TFlashSprite& AddSprite();
  TFlashButton& AddButton(bool isButton2 = true, bool trackAsMenu = false);
  // Imports another SWF file (movie/external_movie.h) by an import mode
  // (TImportMode); its characters take ids after the host's when
  // `renumber`. Fails naming the source when the ids would run out.
  TFlashExternalMovie& AddExternalMovie(const std::string& fileName, uint8_t importMode, bool renumber = true);
  TFlashExternalMovie& AddExternalMovie(TStream& stream, uint8_t importMode, bool renumber = true,
                                        const std::string& sourceName = "");

  // Frame structure.
  // Closes the current frame: label, frame script, then `count` ShowFrames
  // (0 counts as 1).
  void ShowFrame(uint16_t count = 1);
  // With a character: RemoveObject (id, depth); without: RemoveObject2.
  TSWFObject& RemoveObject(uint16_t depth, const TFlashIDObject* character = nullptr);
  TSWFStartSound& StartSound(uint16_t soundId);
  TSWFExportAssets& ExportAssets(const std::string& name, uint16_t id);
  // Forgets all objects, the frame structure and the header settings that
  // belong to the content (protection, background colour).
  void Clear();

  // The frame script slot: the script object of the next frame is kept here
  // until ShowFrame appends it to Objects.
  TBasedSWFObject* FrameActionsObject() const { return frameActions_.get(); }
  void SetFrameActionsObject(std::unique_ptr<TBasedSWFObject> script) { frameActions_ = std::move(script); }
  // The script of the next frame, created on first access and compiled
  // through CompileContext(). Defined by the ActionScript compiler
  // (sw_ascompiler), which callers of these two link.
  TFlashActionScript& FrameActions();
  // The compile context shared by every script of this movie, created on
  // first access for the movie's version; BaseFolder and ActionsFolder, when
  // set, become its include folders then (a missing folder fails the access
  // with the context's "Include path ... not found." and leaves no context).
  TCompileContext& CompileContext();
  TCompileContext* CompileContextOrNull() const { return compileContext_.get(); }
  void SetCompileContext(std::shared_ptr<TCompileContext> context) { compileContext_ = std::move(context); }

  // The metafile canvas bound to this movie, created on first access.
  // Defined by the canvas (sw_canvas), which callers of it link.
  TFlashCanvas& Canvas();
  TFlashCanvas* CanvasOrNull() const { return canvas_.get(); }

  // Reading or changing it makes the movie write a SetBackgroundColor tag.
  TSWFRGB& BackgroundColor();
  bool BackgroundColorSet() const { return backgroundSet_; }
  TSWFFileAttributes& FileAttributes();
  // Receives the text of script compile errors.
  TMemoryStream& CompileMessages();
  void SetCompileMessages(std::shared_ptr<TMemoryStream> stream) { compileMessages_ = std::move(stream); }

  TFlashButtonList& Buttons() { return buttons_; }
  TFlashFontList& Fonts() { return fonts_; }
  TFlashImageList& Images() { return images_; }
  TFlashMorphShapeList& MorphShapes() { return morphShapes_; }
  TFlashShapeList& Shapes() { return shapes_; }
  TFlashSoundList& Sounds() { return sounds_; }
  TFlashSpriteList& Sprites() { return sprites_; }
  TFlashTextList& Texts() { return texts_; }
  TFlashVideoList& Videos() { return videos_; }

  // Folders "#include" searches, in this order: the movie's own folder
  // and its scripts' folder. Read when the compile context is created.
  std::string BaseFolder;
  std::string ActionsFolder;

  uint16_t NextCharacterId = 1;
  int32_t CurrentFrameIndex = 0;
  std::string FrameLabel;  // attached to the next frame
  uint16_t MaxDepth = 0;
  // 0: AddObject appends; 1: inserts at InsertPosition; 2: inserts before
  // the ShowFrame at or below InsertPosition.
  uint8_t AddMode = 0;
  int32_t InsertPosition = 0;
  bool Protected = false;
  std::string Password;
  bool UseFileAttributes = false;
  std::string MetadataText;
  // Edge allowance of image fills; switched off for version 8 and later.
  bool CorrectImageFill = true;
  // 32-bit images keep their own alpha channel instead of deriving it.
  bool DetectImageAlpha = false;
  // Called by TFlashImage::LoadFromFile before it reads a file; setting
  // `accept` to false leaves the image unloaded.
  using TLoadImageEvent = std::function<void(TFlashImage& image, const std::string& fileName, bool& accept)>;
  TLoadImageEvent OnLoadImage;
  // Draws the font-name prefixes of imported movies; seeded from the
  // system's random device (tests seed it for stable output).
  std::mt19937& RandomEngine() { return random_; }

 private:
  std::vector<std::unique_ptr<TBasedSWFObject>> objects_;
  std::unique_ptr<TBasedSWFObject> frameActions_;
  std::unique_ptr<TSWFRGB> background_;
  bool backgroundSet_ = false;
  std::unique_ptr<TSWFFileAttributes> fileAttributes_;
  std::unique_ptr<TFlashSound> backgroundSound_;
  bool hasStreamSound_ = false;
  std::shared_ptr<TMemoryStream> compileMessages_;
  // Freed before the objects; made by the compiler, so held without its
  // complete type.
  std::shared_ptr<TCompileContext> compileContext_;
  // Freed before the objects it points into; made by the canvas library.
  std::shared_ptr<TFlashCanvas> canvas_;
  TFlashButtonList buttons_;
  TFlashFontList fonts_;
  TFlashImageList images_;
  TFlashMorphShapeList morphShapes_;
  TFlashShapeList shapes_;
  TFlashSoundList sounds_;
  TFlashSpriteList sprites_;
  TFlashTextList texts_;
  TFlashVideoList videos_;
  std::mt19937 random_{std::random_device{}()};
};

}  // namespace sw
