#include "tag_registry.h"

#include <array>

#include "action_tags.h"
#include "binary_data_tag.h"
#include "bitmap_tags.h"
#include "button.h"
#include "control_tags.h"
#include "edit_text_tag.h"
#include "font_tags.h"
#include "morph_tags.h"
#include "place_object.h"
#include "remove_object.h"
#include "shape_tags.h"
#include "sound_tags.h"
#include "sprite.h"
#include "start_sound.h"
#include "text_tags.h"

namespace sw {
namespace {

using TTagFactory = std::unique_ptr<TSWFObject> (*)();

template <class T>
std::unique_ptr<TSWFObject> Make() {
  return std::make_unique<T>();
}

struct TTagClass {
  uint16_t code;
  const char* name;
  TTagFactory make;  // nullptr: kept as raw bytes until its class exists
};

// One row per tag code. A tag family adds its class by putting its factory
// (&Make<TSWFDefineShape>) into the row of its code.
constexpr TTagClass kTagClasses[] = {
    {0, "End", &Make<TSWFEnd>},
    {1, "ShowFrame", &Make<TSWFShowFrame>},
    {2, "DefineShape", &Make<TSWFDefineShape>},
    {4, "PlaceObject", &Make<TSWFPlaceObject>},
    {5, "RemoveObject", &Make<TSWFRemoveObject>},
    {6, "DefineBits", &Make<TSWFDefineBits>},
    {7, "DefineButton", &Make<TSWFDefineButton>},
    {8, "JPEGTables", &Make<TSWFJPEGTables>},
    {9, "SetBackgroundColor", &Make<TSWFSetBackgroundColor>},
    {10, "DefineFont", &Make<TSWFDefineFont>},
    {11, "DefineText", &Make<TSWFDefineText>},
    {12, "DoAction", &Make<TSWFDoAction>},
    {13, "DefineFontInfo", &Make<TSWFDefineFontInfo>},
    {14, "DefineSound", &Make<TSWFDefineSound>},
    {15, "StartSound", &Make<TSWFStartSound>},
    {17, "DefineButtonSound", &Make<TSWFDefineButtonSound>},
    {18, "SoundStreamHead", &Make<TSWFSoundStreamHead>},
    {19, "SoundStreamBlock", &Make<TSWFSoundStreamBlock>},
    {20, "DefineBitsLossless", &Make<TSWFDefineBitsLossless>},
    {21, "DefineBitsJPEG2", &Make<TSWFDefineBitsJPEG2>},
    {22, "DefineShape2", &Make<TSWFDefineShape2>},
    {23, "DefineButtonCxform", &Make<TSWFDefineButtonCxform>},
    {24, "Protect", &Make<TSWFProtect>},
    {26, "PlaceObject2", &Make<TSWFPlaceObject2>},
    {28, "RemoveObject2", &Make<TSWFRemoveObject2>},
    {32, "DefineShape3", &Make<TSWFDefineShape3>},
    {33, "DefineText2", &Make<TSWFDefineText2>},
    {34, "DefineButton2", &Make<TSWFDefineButton2>},
    {35, "DefineBitsJPEG3", &Make<TSWFDefineBitsJPEG3>},
    {36, "DefineBitsLossless2", &Make<TSWFDefineBitsLossless2>},
    {37, "DefineEditText", &Make<TSWFDefineEditText>},
    {39, "DefineSprite", &Make<TSWFDefineSprite>},
    {41, "ProductInfo", &Make<TSWFProductInfo>},
    {43, "FrameLabel", &Make<TSWFFrameLabel>},
    {45, "SoundStreamHead2", &Make<TSWFSoundStreamHead2>},
    {46, "DefineMorphShape", &Make<TSWFDefineMorphShape>},
    {48, "DefineFont2", &Make<TSWFDefineFont2>},
    {56, "ExportAssets", &Make<TSWFExportAssets>},
    {57, "ImportAssets", &Make<TSWFImportAssets>},
    {58, "EnableDebugger", &Make<TSWFEnableDebugger>},
    {59, "DoInitAction", &Make<TSWFDoInitAction>},
    {60, "DefineVideoStream", nullptr},
    {61, "VideoFrame", nullptr},
    {62, "DefineFontInfo2", &Make<TSWFDefineFontInfo2>},
    {64, "EnableDebugger2", &Make<TSWFEnableDebugger2>},
    {65, "ScriptLimits", &Make<TSWFScriptLimits>},
    {66, "SetTabIndex", &Make<TSWFSetTabIndex>},
    {69, "FileAttributes", &Make<TSWFFileAttributes>},
    {70, "PlaceObject3", &Make<TSWFPlaceObject3>},
    {71, "ImportAssets2", &Make<TSWFImportAssets2>},
    {73, "DefineFontAlignZones", &Make<TSWFDefineFontAlignZones>},
    {74, "CSMTextSettings", &Make<TSWFCSMTextSettings>},
    {75, "DefineFont3", &Make<TSWFDefineFont3>},
    {76, "SymbolClass", &Make<TSWFSymbolClass>},
    {77, "Metadata", &Make<TSWFMetadata>},
    {78, "DefineScalingGrid", &Make<TSWFDefineScalingGrid>},
    {82, "DoABC", nullptr},
    {83, "DefineShape4", &Make<TSWFDefineShape4>},
    {84, "DefineMorphShape2", &Make<TSWFDefineMorphShape2>},
    {86, "DefineSceneAndFrameLabelData", nullptr},
    {87, "DefineBinaryData", &Make<TSWFDefineBinaryData>},
    {88, "DefineFontName", &Make<TSWFDefineFontName>},
    {89, "StartSound2", &Make<TSWFStartSound2>},
};
static_assert(std::size(kTagClasses) == 63);

const TTagClass* Find(uint16_t code) {
  for (const auto& c : kTagClasses) {
    if (c.code == code) return &c;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<TSWFObject> CreateTagObject(uint16_t code) {
  const TTagClass* c = Find(code);
  if (c && c->make) return c->make();
  auto raw = std::make_unique<TSWFByteCodeTag>(code);
  if (!c) raw->Description = "Uniknow tag";
  return raw;
}

bool IsKnownTagCode(uint16_t code) { return Find(code) != nullptr; }

bool HasTagClass(uint16_t code) {
  const TTagClass* c = Find(code);
  return c && c->make;
}

const char* TagName(uint16_t code) {
  const TTagClass* c = Find(code);
  return c ? c->name : "Unknown";
}

std::unique_ptr<TSWFObject> CloneTagObject(const TSWFObject& tag) {
  std::unique_ptr<TSWFObject> copy;
  if (dynamic_cast<const TSWFByteCodeTag*>(&tag)) copy = std::make_unique<TSWFByteCodeTag>();
  else copy = CreateTagObject(tag.TagID);
  copy->Assign(tag);
  return copy;
}

}  // namespace sw
