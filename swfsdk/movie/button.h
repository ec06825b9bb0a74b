// TFlashButton: a DefineButton2 (or DefineButton) character with its
// condition actions and its four state sounds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "movie/visual_object.h"
#include "swf/button.h"

namespace sw {

class TStream;

class TFlashButton : public TFlashVisualObject {
 public:
  TFlashButton(TFlashMovie* movie, bool isButton2 = true, bool trackAsMenu = false);

  void Assign(const TBasedSWFObject& source) override;
  // 3 for DefineButton2, 1 for DefineButton; higher when its actions need it.
  uint8_t MinVersion() const override;
  // The button tag, then DefineButtonSound when a state sound was touched.
  void WriteToStream(TBitsEngine& be) override;
  void SetCharacterId(uint16_t id) override;

  bool IsButton2() const { return isButton2_; }
  // Button records are added through the tag.
  TSWFBasedButton& ButtonTag() { return *tag_; }
  // nullptr for a DefineButton.
  TSWFDefineButton2* Button2Tag() { return isButton2_ ? static_cast<TSWFDefineButton2*>(tag_.get()) : nullptr; }
  // The actions of a DefineButton (nullptr for DefineButton2).
  TSWFActionList* Actions();

  // A new condition action for the transitions (TButtonCondition bits 0-8).
  TSWFButtonCondAction& AddCondAction(uint16_t conditions);
  // The first condition action whose set contains `condition`; with
  // `create` a new one for it alone when there is none.
  TSWFButtonCondAction* FindCondAction(uint16_t condition, bool create);

  // Compiles "on (...)" handlers, each into a new condition action for its
  // transitions (or key). Errors never propagate: the message is appended
  // to the movie's compile messages and false is returned. A file that
  // cannot be opened raises. Defined by the ActionScript compiler
  // (sw_ascompiler), which callers link.
  bool CompileActions(TStream& source);
  bool CompileActions(std::string_view text);
  bool CompileActionsFile(const std::string& fileName);

  TSWFStartSound& SndRollOut() { return sounds_.StateSound(TSWFDefineButtonSound::OverUpToIdle); }
  TSWFStartSound& SndRollOver() { return sounds_.StateSound(TSWFDefineButtonSound::IdleToOverUp); }
  TSWFStartSound& SndPress() { return sounds_.StateSound(TSWFDefineButtonSound::OverUpToOverDown); }
  TSWFStartSound& SndRelease() { return sounds_.StateSound(TSWFDefineButtonSound::OverDownToOverUp); }
  TSWFDefineButtonSound& ButtonSounds() { return sounds_; }

 private:
  bool isButton2_;
  std::unique_ptr<TSWFBasedButton> tag_;
  TSWFDefineButtonSound sounds_;
};

}  // namespace sw
