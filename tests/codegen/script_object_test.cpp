// TFlashActionScript: the records its instruction methods append, push
// merging, the DoAction it writes and the compile messages it collects.
#include <gtest/gtest.h>

#include "flash_action_script.h"
#include "movie/flash_movie.h"
#include "swf/bits_engine.h"
#include "swf/stream.h"

namespace sw {
namespace {

std::vector<std::string> Listing(const TFlashActionScript& s) { return DisassembleActions(s.Actions()); }

std::string Messages(TFlashMovie& movie) {
  const auto& bytes = movie.CompileMessages().Bytes();
  return std::string(bytes.begin(), bytes.end());
}

TEST(ScriptObject, PushesMergeUntilAnotherRecordOrMarker) {
  TFlashActionScript s;
  s.Push(1);
  s.Push(std::string("a"));
  s.PushConstant(3);
  s.PushConstant(std::vector<int>{255, 256});
  s.SetMarker();
  s.Push(std::vector<TPushValueInfo::TValue>{2, nullptr}, {pvDefault, pvNull});
  s.Push(5, pvRegister);
  s.Pop();
  s.Push(TPushValueInfo::TValue(std::monostate{}));
  ASSERT_EQ(s.Actions().Count(), 5u);
  auto& first = dynamic_cast<TSWFActionPush&>(s.Action(0));
  ASSERT_EQ(first.Count(), 5);
  EXPECT_EQ(first.Value(0).ValueType, pvInteger);
  EXPECT_EQ(first.Value(1).ValueType, pvString);
  EXPECT_EQ(first.Value(2).ValueType, pvConstant8);
  EXPECT_EQ(first.Value(3).ValueType, pvConstant8);
  EXPECT_EQ(first.Value(4).ValueType, pvConstant16);
  auto* marker = dynamic_cast<TSWFOffsetMarker*>(&s.Action(1));
  ASSERT_NE(marker, nullptr);
  EXPECT_TRUE(marker->InList);
  EXPECT_TRUE(marker->IsBackward);
  auto& second = dynamic_cast<TSWFActionPush&>(s.Action(2));
  ASSERT_EQ(second.Count(), 3);
  EXPECT_EQ(second.Value(1).ValueType, pvNull);
  EXPECT_EQ(second.Value(2).ValueType, pvRegister);
  EXPECT_EQ(s.Action(3).ActionCode, 0x17);
  EXPECT_EQ(dynamic_cast<TSWFActionPush&>(s.Action(4)).Value(0).ValueType, pvUndefined);
}

TEST(ScriptObject, RecordsWithParameters) {
  TFlashActionScript s;
  s.GotoFrame2(true, 0);
  s.GotoFrame2(false, 4);
  s.FSCommand("quit", "");
  s.GetURL2(true, false, 2);
  s.StoreRegister(3);
  s.WaitForFrame(10, 2);
  auto& f = s.DefineFunction2("f", {"a", "b"}, 4);
  s.Return();
  s.SetMarker(f.Marker(), false);
  s.ByteCode("0607");
  s.ConstantPool({"x", "y"});
  EXPECT_EQ(Listing(s), (std::vector<std::string>{
                            "  GotoFrame2 play",
                            "  GotoFrame2 stop bias 4",
                            "  GetUrl \"FSCommand:quit\" \"\"",
                            "  GetURL2 POST loadTarget",
                            "  StoreRegister r3",
                            "  WaitForFrame 10 skip 2",
                            "  DefineFunction2 \"f\" (a, b) registers 4 end ",
                            "  Return",
                            ":",
                            "  ByteCode 0607",
                            "  ConstantPool \"x\" \"y\"",
                        }));
  EXPECT_FALSE(dynamic_cast<TSWFOffsetMarker&>(s.Action(8)).IsBackward);
  EXPECT_EQ(s.MinVersion(), 7);
}

TEST(ScriptObject, WritesDoActionAroundItsList) {
  TFlashActionScript s;
  s.Push(1);
  s.Stop();
  TMemoryStream out;
  TBitsEngine be(out);
  s.WriteToStream(be);
  // DoAction (12) with 10 bytes: Push 1 as integer, Stop, end of actions.
  EXPECT_EQ(out.Bytes(), (std::vector<uint8_t>{0x0A, 0x03, 0x96, 0x05, 0x00, 0x07, 0x01, 0x00, 0x00, 0x00,
                                               0x07, 0x00}));
}

TEST(ScriptObject, BorrowedListStaysWithItsOwner) {
  TSWFActionList list;
  {
    TFlashActionScript s(nullptr, &list);
    EXPECT_FALSE(s.OwnsList());
    s.Play();
  }
  EXPECT_EQ(list.Count(), 1u);
}

TEST(ScriptObject, CopyHasItsOwnListWithCopiedBranches) {
  TSWFActionList list;
  TFlashActionScript source(nullptr, &list);
  auto& jump = source.Jump();
  source.Stop();
  source.SetMarker(jump.Marker(), false);
  TFlashActionScript copy;
  copy.Assign(source);
  EXPECT_TRUE(copy.OwnsList());
  EXPECT_EQ(list.Count(), 3u);
  ASSERT_EQ(copy.Actions().Count(), 3u);
  auto& copied = dynamic_cast<TSWFActionJump&>(copy.Action(0));
  EXPECT_EQ(copied.Marker().get(), copy.Actions().Item(2).get());
}

TEST(ScriptObject, FailedCompilationsAppendTheirMessagesBackToBack) {
  TFlashMovie movie(0, 0, 100, 100, 12);
  TFlashActionScript s(&movie);
  EXPECT_TRUE(s.Compile("x = 1;"));
  EXPECT_FALSE(s.Compile("x = ;"));
  EXPECT_FALSE(s.Compile("trace(1);\ny = (;"));
  EXPECT_EQ(Messages(movie), "Parse Error in line: 1 pos: 6Parse Error in line: 2 pos: 7");
  EXPECT_GT(s.Actions().Count(), 0u);  // the first script stays
}

}  // namespace
}  // namespace sw
