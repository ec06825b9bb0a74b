/*
 * Builds an SWF movie as one owned, ordered list of plain tags and high-level objects, then
 * serialises that list into the body stream. AddObject places each new object according to AddMode
 * and InsertPosition. ShowFrame closes a frame by appending the pending label, the frame script
 * and the ShowFrame tags, and MoveResources shifts definitions toward earlier frames. MakeStream
 * writes the header tags and walks the list while a TMovieWriteState collects frames, placements
 * and the highest version, then corrects the frame count and version.
 */
#include "flash_movie.h"

#include <algorithm>
#include <cmath>

#include "movie/sound.h"
#include "swf/stream_reader.h"

namespace sw {
namespace {

// Objects reporting library level 0 count as plain tags; TFlashObject reports 1, so high-level
// objects give null here.
const TSWFObject* AsTag(const TBasedSWFObject* o) {
  return o && o->LibraryLevel() == 0 ? static_cast<const TSWFObject*>(o) : nullptr;
}

// A plain tag with TagID 1 marks the end of a frame.
bool IsShowFrame(const TBasedSWFObject* o) {
  const TSWFObject* tag = AsTag(o);
  return tag && tag->TagID == 1;
}

}  // namespace

TFlashMovie::TFlashMovie(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax, double fps, bool systemCoord)
    : TBasedSWFStream(xmin, ymin, xmax, ymax, fps, systemCoord) {}

TFlashMovie::~TFlashMovie() {
  // The typed lists point into Objects: forget them first.
  buttons_.Clear();
  fonts_.Clear();
  images_.Clear();
  morphShapes_.Clear();
  shapes_.Clear();
  sounds_.Clear();
  sprites_.Clear();
  texts_.Clear();
  videos_.Clear();
}

void TFlashMovie::Changed() {
  // This only ever switches the correction off; lowering the version later does not turn it back
  // on.
  if (Version() >= 8) CorrectImageFill = false;
}

TSWFRGB& TFlashMovie::BackgroundColor() {
  // Even a read marks the colour as set, so from then on MakeStream writes a SetBackgroundColor
  // tag.
  backgroundSet_ = true;
  if (!background_) background_ = std::make_unique<TSWFRGB>();
  return *background_;
}

TSWFFileAttributes& TFlashMovie::FileAttributes() {
  if (!fileAttributes_) fileAttributes_ = std::make_unique<TSWFFileAttributes>();
  return *fileAttributes_;
}

TMemoryStream& TFlashMovie::CompileMessages() {
  if (!compileMessages_) compileMessages_ = std::make_shared<TMemoryStream>();
  return *compileMessages_;
}

// The reference is taken before the pointer moves into the list. Example: AddMode 1 on [A,
// ShowFrame], one frame shown, InsertPosition 1 puts the object at index 1, giving [A, new,
// ShowFrame], and InsertPosition becomes 2, so the next object follows it.
TBasedSWFObject& TFlashMovie::AddObject(std::unique_ptr<TBasedSWFObject> object) {
  TBasedSWFObject& ref = *object;
  int32_t last = static_cast<int32_t>(objects_.size()) - 1;
  // -1 stands for the end of the list.
  if (InsertPosition == -1) InsertPosition = last;
  // When the position is at the end and no frame exists yet, modes 1 and 2 still append.
  if (AddMode != 0 && (InsertPosition < last || FrameCount() != 0)) {
    int32_t i = std::clamp<int32_t>(InsertPosition, 0, static_cast<int32_t>(objects_.size()));
    if (AddMode == 2) {
      // Mode 2 walks back to the nearest ShowFrame at or below the position, or to index 0, so the
      // object lands in the frame that ShowFrame closes.
      while (i > 0 && !(i < static_cast<int32_t>(objects_.size()) && IsShowFrame(objects_[static_cast<size_t>(i)].get()))) {
        --i;
      }
    }
    objects_.insert(objects_.begin() + i, std::move(object));
    // The position advances so consecutive additions keep their order.
    ++InsertPosition;
    return ref;
  }
  objects_.push_back(std::move(object));
  InsertPosition = static_cast<int32_t>(objects_.size()) - 1;
  return ref;
}

void TFlashMovie::ShowFrame(uint16_t count) {
  uint16_t n = count == 0 ? 1 : count;
  // The check runs before anything is appended, so an overflow throws with the list and the count
  // unchanged.
  CheckFrameCount("SWF header", FrameCount() + n);
  if (!FrameLabel.empty()) {
    // These appends bypass AddMode, so frame structure always goes at the end of the list.
    objects_.push_back(std::make_unique<TSWFFrameLabel>(FrameLabel));
    FrameLabel.clear();
  }
  if (frameActions_) objects_.push_back(std::move(frameActions_));
  for (uint16_t i = 0; i < n; ++i) objects_.push_back(std::make_unique<TSWFShowFrame>());
  SetFrameCount(static_cast<uint16_t>(FrameCount() + n));
  // This is the zero-based index of the frame just closed: a count of 3 on a movie with no frames
  // gives FrameCount 3 and index 2.
  CurrentFrameIndex = FrameCount() - 1;
}

TSWFObject& TFlashMovie::RemoveObject(uint16_t depth, const TFlashIDObject* character) {
  if (character) {
    auto tag = std::make_unique<TSWFRemoveObject>();
    tag->CharacterId = character->CharacterId();
    tag->Depth = depth;
    // Add routes through AddObject, so AddMode and InsertPosition apply to removal tags too.
    return Add(std::move(tag));
  }
  auto tag = std::make_unique<TSWFRemoveObject2>();
  tag->Depth = depth;
  return Add(std::move(tag));
}

TSWFStartSound& TFlashMovie::StartSound(uint16_t soundId) { return Add(std::make_unique<TSWFStartSound>(soundId)); }

TSWFExportAssets& TFlashMovie::ExportAssets(const std::string& name, uint16_t id) {
  auto tag = std::make_unique<TSWFExportAssets>();
  tag->Add(name, id);
  return Add(std::move(tag));
}

void TFlashMovie::Clear() {
  Protected = false;
  // Only the flag resets; the colour value, the file attributes and the background sound survive,
  // and no SetBackgroundColor is written until BackgroundColor() is called again.
  backgroundSet_ = false;
  buttons_.Clear();
  fonts_.Clear();
  images_.Clear();
  morphShapes_.Clear();
  shapes_.Clear();
  sounds_.Clear();
  sprites_.Clear();
  texts_.Clear();
  videos_.Clear();
  objects_.clear();
  // Ids restart at 1 because the objects that held them are gone.
  NextCharacterId = 1;
  // A cleared movie also forgets its frames and what was pending for the
  // next frame, so new content starts a fresh timeline.
  frameActions_.reset();
  FrameLabel.clear();
  SetFrameCount(0);
  CurrentFrameIndex = 0;
  MaxDepth = 0;
  InsertPosition = 0;
}

// Returns the list index of the frameNumber-th ShowFrame, counting from 1, and 0 gives index 0.
// With [Def, Show, Place, Show], FindFrame(1) is 1 and FindFrame(2) is 3.
int TFlashMovie::FindFrame(int frameNumber) {
  if (frameNumber == 0 || objects_.empty()) return 0;
  int seen = 0;
  for (size_t i = 0; i < objects_.size(); ++i) {
    if (IsShowFrame(objects_[i].get()) && ++seen == frameNumber) return static_cast<int>(i);
  }
  // A frame number past the last ShowFrame yields the last index.
  return static_cast<int>(objects_.size()) - 1;
}

// Moves resource definitions found from frame fromFrame through untilFrame into the slot after the
// toFrame-th ShowFrame, or to the list start for 0, keeping their order. Trace: [P, Show, Img1,
// Place, Show, Img2, Show] with (0, 1, -1) gives p 0 and a scan of 2..5, so Img1 moves to 0 and
// Img2 to 1.
void TFlashMovie::MoveResources(int toFrame, int fromFrame, int untilFrame) {
  // The destination is never later than the start of the source range.
  int a = std::min(toFrame, fromFrame);
  int b = fromFrame;
  int c = untilFrame;
  // -1 means through the last frame; an end of 0 or before fromFrame collapses the range to
  // fromFrame.
  if (c == -1) c = FrameCount();
  if (c == 0 || c < b) c = b;
  if (objects_.empty()) return;
  int p = FindFrame(a);
  if (a != 0 && IsShowFrame(objects_[static_cast<size_t>(p)].get())) ++p;
  int s = a == b ? p + 1 : FindFrame(b) + 1;
  // e is the last object before ShowFrame number c+1.
  int e = FindFrame(c + 1);
  if (IsShowFrame(objects_[static_cast<size_t>(e)].get())) --e;
  if (s >= e) return;
  int k = 0;
  for (int i = s; i <= e && i < static_cast<int>(objects_.size()); ++i) {
    const TBasedSWFObject* o = objects_[static_cast<size_t>(i)].get();
    bool resource = false;
    if (const TSWFObject* tag = AsTag(o)) {
      resource = IsResourceTagCode(tag->FileTagID());
    } else if (auto* flash = dynamic_cast<const TFlashObject*>(o)) {
      resource = flash->IsResource();
    }
    if (!resource) continue;
    // k counts every resource found, moved or not, so the resources stay in their order.
    int target = p + k;
    // Objects only move backwards. Erasing at i and inserting before it leaves the indices after i
    // unchanged, so the scan continues correctly.
    if (target < i) {
      auto moved = std::move(objects_[static_cast<size_t>(i)]);
      objects_.erase(objects_.begin() + i);
      objects_.insert(objects_.begin() + target, std::move(moved));
    }
    ++k;
  }
}

void TFlashMovie::MakeStream() {
  TMemoryStream& body = BodyStream();
  // Clearing the body first means a repeated call rebuilds it instead of appending.
  body.Clear();
  TBitsEngine be(body);
  TMovieWriteState state;
  state.Version = Version();

  // Metadata is written only together with FileAttributes.
  if (UseFileAttributes) {
    TSWFFileAttributes& attributes = FileAttributes();
    attributes.WriteToStream(be);
    if (attributes.HasMetadata) {
      TSWFMetadata metadata;
      metadata.SetMetadata(MetadataText);
      metadata.WriteToStream(be);
    }
  }
  if (backgroundSet_) {
    TSWFSetBackgroundColor background;
    background.Color.Assign(BackgroundColor());
    background.WriteToStream(be);
  }
  // The background sound is written only once hasStreamSound_ is set.
  TFlashSound* streamSound = hasStreamSound_ ? backgroundSound_.get() : nullptr;
  if (streamSound) {
    TSWFSoundStreamHead2 head;
    streamSound->PrepareStreamHead(head, FPS());
    head.WriteToStream(be);
    state.Version = std::max({state.Version, streamSound->MinVersion(), head.MinVersion()});
  }
  if (Protected) {
    TSWFProtect protect;
    protect.Password = Password;
    protect.WriteToStream(be);
    state.Version = std::max(state.Version, protect.MinVersion());
  }

  size_t n = objects_.size();
  for (size_t i = 0; i < n; ++i) {
    // The percentage is rounded: item 1 of 3 reports 33, and the last item reports 100.
    if (OnProgress) Progress(static_cast<int>(std::nearbyint((i + 1) * 100.0 / n)), 1);
    TBasedSWFObject& object = *objects_[i];
    state.Version = std::max(state.Version, object.MinVersion());
    if (const TSWFObject* tag = AsTag(&object)) {
      if (tag->FileTagID() == 1) {
        // Each frame's stream block goes just before its ShowFrame.
        if (streamSound && state.Frames >= streamSound->StartFrame) streamSound->WriteStreamBlock(be);
        // Frames counts the ShowFrames already written, so the StartFrame test above compares
        // against a zero-based frame number.
        ++state.Frames;
      }
      uint16_t code = tag->FileTagID();
      // Plain placement tags with codes 4, 26 or 70 set Placed, just as placements do through
      // PrepareMovieWrite.
      if (code == 4 || code == 26 || code == 70) state.Placed = true;
    } else if (auto* flash = dynamic_cast<TFlashObject*>(&object)) {
      flash->PrepareMovieWrite(state);
    }
    object.WriteToStream(be);
  }
  // A movie that places something but never shows a frame still gets one frame.
  if (state.Frames == 0 && state.Placed) {
    TSWFShowFrame().WriteToStream(be);
    state.Frames = 1;
  }
  // End is added unless the list already ends with one.
  if (objects_.empty() || !dynamic_cast<const TSWFEnd*>(objects_.back().get())) TSWFEnd().WriteToStream(be);
  // The check runs after writing, so an overflow throws with the body already filled.
  CheckFrameCount("SWF header", state.Frames);
  // The written count replaces the tally that ShowFrame kept, including any frames that objects
  // added in PrepareMovieWrite.
  SetFrameCount(static_cast<uint16_t>(state.Frames));
  // The version is only raised, never lowered.
  if (Version() < state.Version) SetVersion(state.Version);
}

}  // namespace sw
