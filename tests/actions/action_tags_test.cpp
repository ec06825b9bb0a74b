// DoAction / DoInitAction tags, clip-action blocks and button condition
// actions: exact bytes and reading back.
#include <gtest/gtest.h>

#include "action_test_util.h"
#include "swf/action_tags.h"
#include "swf/tag_registry.h"

using namespace sw;
using swtest::Hex;
using swtest::HexText;

namespace {

std::vector<uint8_t> TagBytes(TSWFObject& tag) {
  TMemoryStream out;
  TBitsEngine be(out);
  tag.WriteToStream(be);
  return out.Bytes();
}

// Reads a tag body as the file reader does.
template <class T>
std::unique_ptr<T> ReadTagBody(const std::vector<uint8_t>& body, bool parseActions, uint8_t version = 8) {
  auto tag = std::make_unique<T>();
  TTagReadOptions options;
  options.Version = version;
  options.ParseActions = parseActions;
  tag->PrepareRead(options);
  tag->BodySize = static_cast<int32_t>(body.size());
  TByteSpanStream in(body.data(), body.size());
  TBitsEngine be(in);
  tag->ReadFromStream(be);
  return tag;
}

TEST(DoAction, EmptyListWritesTheEndByteOnly) {
  TSWFDoAction tag;
  EXPECT_EQ(HexText(TagBytes(tag)), "01 03 00");
  EXPECT_EQ(tag.MinVersion(), 3);
  EXPECT_TRUE(tag.OwnsList());
  TSWFDoInitAction init;
  init.SpriteID = 0x0102;
  EXPECT_EQ(HexText(TagBytes(init)), "C3 0E 02 01 00");
  EXPECT_EQ(init.MinVersion(), 6);
}

TEST(DoAction, BorrowedListIsWrittenAndLeftToItsOwner) {
  TSWFActionList list;
  list.Add<TSWFActionPush>().AddValue(true);
  {
    TSWFDoAction tag(&list);
    EXPECT_FALSE(tag.OwnsList());
    EXPECT_EQ(tag.MinVersion(), 5);
    EXPECT_EQ(HexText(TagBytes(tag)), "06 03 96 02 00 05 01 00");
  }
  EXPECT_EQ(list.Count(), 1u);
}

TEST(DoAction, RegisteredAndReadBackParsedOrRaw) {
  const std::vector<uint8_t> body = Hex("96 04 00 00 68 69 00 26 99 02 00 F3 FF 00");
  EXPECT_TRUE(HasTagClass(12));
  EXPECT_TRUE(HasTagClass(59));
  for (bool parse : {true, false}) {
    auto tag = ReadTagBody<TSWFDoAction>(body, parse);
    EXPECT_EQ(tag->Actions().Count(), parse ? 4u : 1u);
    std::vector<uint8_t> written = TagBytes(*tag);
    EXPECT_EQ(HexText(std::vector<uint8_t>(written.begin() + 2, written.end())), HexText(body)) << parse;
  }
  auto tag = ReadTagBody<TSWFDoAction>(body, true);
  TTagDescriber d;
  tag->Describe(d);
  EXPECT_EQ(d.Text("actions"), "4");
  EXPECT_EQ(d.Fields()[1].second, TTagDescriber::Value(std::string("label 1:")));
  EXPECT_EQ(d.Text("action"), "  Jump label 1");
}

TEST(DoAction, InitActionReadsSpriteIdThenActions) {
  auto tag = ReadTagBody<TSWFDoInitAction>(Hex("05 00 07 00"), true);
  EXPECT_EQ(tag->SpriteID, 5);
  ASSERT_EQ(tag->Actions().Count(), 1u);
  EXPECT_EQ(tag->Actions()[0].ActionCode, 0x07);
  uint16_t id = tag->SpriteID;
  tag->VisitReferencedIds([&](uint16_t& v) { EXPECT_EQ(v, id); v = 9; });
  EXPECT_EQ(tag->SpriteID, 9);
}

TEST(DoAction, AssignCopiesTheRecords) {
  TSWFDoAction source;
  auto& j = source.Actions().Add<TSWFActionJump>();
  source.Actions().Add<TSWFActionStop>();
  source.Actions().AddMarker(j.Marker());
  TSWFDoAction copy;
  copy.Assign(source);
  source.Actions().Clear();
  EXPECT_EQ(HexText(TagBytes(copy)), "07 03 99 02 00 01 00 07 00");
}

struct ClipCase {
  const char* name;
  uint8_t version;
  std::function<void(TSWFClipActions&)> build;
  const char* bytes;
};

const ClipCase kClipCases[] = {
    {"Version5TwoByteFlags", 5,
     [](TSWFClipActions& c) { c.AddRecord(ceEnterFrame).Actions.Add<TSWFActionStop>(); },
     "00 00 02 00 02 00 02 00 00 00 07 00 00 00"},
    {"Version8FourByteFlags", 8,
     [](TSWFClipActions& c) { c.AddRecord(ceEnterFrame | ceLoad).Actions.Add<TSWFActionStop>(); },
     "00 00 03 00 00 00 03 00 00 00 02 00 00 00 07 00 00 00 00 00"},
    {"KeyPressAndDragOut", 6,
     [](TSWFClipActions& c) {
       c.AddRecord(ceDragOut, 65);
       c.AddRecord(cePress | ceConstruct);
     },
     "00 00 00 04 07 00 "
     "00 00 03 00 02 00 00 00 41 00 "
     "00 04 04 00 01 00 00 00 00 "
     "00 00 00 00"},
    {"HandlerEndingInMarkerStillEnds", 8,
     [](TSWFClipActions& c) {
       auto& l = c.AddRecord(ceMouseDown).Actions;
       auto& branch = l.Add<TSWFActionIf>();
       l.Add<TSWFActionStop>();
       l.AddMarker(branch.Marker());
     },
     "00 00 10 00 00 00 10 00 00 00 07 00 00 00 9D 02 00 01 00 07 00 00 00 00 00"},
    {"RawHandlerEndingInZeroGetsNoSecondEnd", 8,
     [](TSWFClipActions& c) { c.AddRecord(ceUnload).Actions.Add<TSWFActionByteCode>(Hex("07 00")); },
     "00 00 04 00 00 00 04 00 00 00 02 00 00 00 07 00 00 00 00 00"},
};

class ClipActionBlock : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipActionBlock, WritesAndReadsBack) {
  TSWFClipActions clip;
  GetParam().build(clip);
  TMemoryStream out;
  TBitsEngine be(out);
  clip.Write(be, GetParam().version);
  EXPECT_EQ(HexText(out.Bytes()), HexText(Hex(GetParam().bytes)));

  for (bool parse : {true, false}) {
    TByteSpanStream in(out.Bytes().data(), out.Bytes().size());
    TBitsEngine rbe(in);
    TSWFClipActions read;
    read.Read(rbe, in.Size(), GetParam().version, parse);
    ASSERT_EQ(read.Count(), clip.Count());
    EXPECT_EQ(read.AllEventFlags(), clip.AllEventFlags());
    for (size_t i = 0; i < clip.Count(); ++i) EXPECT_EQ(read.Record(i).KeyCode(), clip.Record(i).KeyCode());
    TMemoryStream again;
    TBitsEngine abe(again);
    read.Write(abe, GetParam().version);
    EXPECT_EQ(HexText(again.Bytes()), HexText(out.Bytes())) << "parse " << parse;
  }
}

INSTANTIATE_TEST_SUITE_P(Blocks, ClipActionBlock, ::testing::ValuesIn(kClipCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClipActions, KeyCodeSetsAndClearsKeyPress) {
  TSWFClipActions clip;
  auto& r = clip.AddRecord(ceKeyDown);
  r.SetKeyCode(13);
  EXPECT_EQ(r.EventFlags, ceKeyDown | ceKeyPress);
  r.SetKeyCode(0);
  EXPECT_EQ(r.EventFlags, ceKeyDown);
  clip.AddRecord(ceLoad);
  EXPECT_EQ(clip.AllEventFlags(), ceKeyDown | ceLoad);
  EXPECT_EQ(ClipEventsText(clip.AllEventFlags()), "KeyDown,Load");
}

TEST(ClipActions, ReadingStopsAtTheBodyEnd) {
  // A record size that runs past the end, and a block cut after the flags.
  for (const char* hex : {"00 00 02 00 02 00 FF 00 00 00 07", "00 00 02 00 02", "00 00"}) {
    std::vector<uint8_t> bytes = Hex(hex);
    TByteSpanStream in(bytes.data(), bytes.size());
    TBitsEngine be(in);
    TSWFClipActions read;
    try {
      read.Read(be, in.Size(), 5, true);
    } catch (const EStreamError&) {
      // a cut block may fail; it must not read past the end
    }
    EXPECT_LE(in.Position(), in.Size()) << hex;
  }
}

TEST(ButtonCondAction, SizeWordPointsToTheNextRecordAndTheLastKeepsZero) {
  TSWFButtonCondAction press;
  press.Conditions = bcOverUpToOverDown;
  press.Actions.Add<TSWFActionPush>().AddValue("p");
  press.Actions.Add<TSWFActionTrace>();
  TSWFButtonCondAction key;
  key.Conditions = bcOverDownToIdle;
  key.KeyCode = 0x20;
  TMemoryStream out;
  TBitsEngine be(out);
  press.Write(be, false);
  key.Write(be, true);
  EXPECT_EQ(HexText(out.Bytes()), "0C 00 04 00 96 03 00 00 70 00 26 00 00 00 00 41 00");

  TByteSpanStream in(out.Bytes().data(), out.Bytes().size());
  TBitsEngine rbe(in);
  rbe.ReadWord();
  TSWFButtonCondAction read;
  read.Read(rbe, 12, true);
  EXPECT_EQ(read.Conditions, bcOverUpToOverDown);
  EXPECT_EQ(read.ConditionsText(), "OverUpToOverDown");
  EXPECT_EQ(DisassembleActions(read.Actions), (std::vector<std::string>{"  Push \"p\"", "  Trace"}));
  rbe.ReadWord();
  read.Read(rbe, in.Size(), true);
  EXPECT_EQ(read.Conditions, bcOverDownToIdle);
  EXPECT_EQ(read.KeyCode, 0x20);
}

}  // namespace
