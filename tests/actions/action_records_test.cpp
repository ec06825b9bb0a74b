// Action records: exact bytes of hand-built lists, label resolution, reading
// back into records and markers, version answers and copying.
#include <gtest/gtest.h>

#include <functional>

#include "action_test_util.h"
#include "swf/action.h"

using namespace sw;
using swtest::Hex;
using swtest::HexText;
using swtest::ListBytes;
using swtest::ReadList;

namespace {

struct ListCase {
  const char* name;
  std::function<void(TSWFActionList&)> build;
  const char* bytes;                    // expected bytes of the list
  std::vector<std::string> listing;     // expected disassembly after reading back
};

void PushString(TSWFActionList& l, const char* s) { l.Add<TSWFActionPush>().AddValue(s); }

const ListCase kListCases[] = {
    {"EmptyPush", [](TSWFActionList& l) { l.Add<TSWFActionPush>(); }, "96 00 00", {"  Push"}},
    {"PushDouble",
     [](TSWFActionList& l) { l.Add<TSWFActionPush>().AddValue(1.0); },
     "96 09 00 06 00 00 F0 3F 00 00 00 00",
     {"  Push 1"}},
    {"PushEveryType",
     [](TSWFActionList& l) {
       auto& p = l.Add<TSWFActionPush>();
       p.AddValue("ab");
       p.AddValue(1.5f);
       p.AddValue(nullptr);
       p.AddValue(std::monostate{});
       p.AddValue(3, pvRegister);
       p.AddValue(true);
       p.AddValue(-2);
       p.AddValue(7, pvConstant8);
       p.AddValue(300, pvConstant16);
       p.AddValue("FlashVar_null");
     },
     "96 1A 00 00 61 62 00 01 00 00 C0 3F 02 03 04 03 05 01 07 FE FF FF FF 08 07 09 2C 01 02",
     {"  Push \"ab\" 1.5f null undefined r3 true -2 c7 c300 null"}},
    {"ForwardJumpOverStop",
     [](TSWFActionList& l) {
       auto& j = l.Add<TSWFActionJump>();
       l.Add<TSWFActionStop>();
       l.AddMarker(j.Marker());
     },
     "99 02 00 01 00 07",
     {"  Jump label 1", "  Stop", "label 1:"}},
    {"BackwardJumpToItself",
     [](TSWFActionList& l) {
       auto m = std::make_shared<TSWFOffsetMarker>();
       l.AddMarker(m);
       l.Add<TSWFActionJump>().SetMarker(m);
     },
     "99 02 00 FB FF",
     {"label 1:", "  Jump label 1"}},
    {"LoopWithIf",
     [](TSWFActionList& l) {
       // i = 0; top: if (!(i < 3)) goto end; i = i + 1; goto top; end:
       auto& init = l.Add<TSWFActionPush>();
       init.AddValue("i");
       init.AddValue(0);
       l.Add<TSWFActionSetVariable>();
       auto top = std::make_shared<TSWFOffsetMarker>();
       l.AddMarker(top);
       auto& cond = l.Add<TSWFActionPush>();
       cond.AddValue("i");
       l.Add<TSWFActionGetVariable>();
       l.Add<TSWFActionPush>().AddValue(3);
       l.Add<TSWFActionLess2>();
       l.Add<TSWFActionNot>();
       auto& exit = l.Add<TSWFActionIf>();
       PushString(l, "i");
       PushString(l, "i");
       l.Add<TSWFActionGetVariable>();
       l.Add<TSWFActionIncrement>();
       l.Add<TSWFActionSetVariable>();
       l.Add<TSWFActionJump>().SetMarker(top);
       l.AddMarker(exit.Marker());
     },
     "96 08 00 00 69 00 07 00 00 00 00 1D 96 03 00 00 69 00 1C 96 05 00 07 03 00 00 00 48 12 "
     "9D 02 00 14 00 96 03 00 00 69 00 96 03 00 00 69 00 1C 50 1D 99 02 00 D6 FF",
     {"  Push \"i\" 0", "  SetVariable", "label 1:", "  Push \"i\"", "  GetVariable", "  Push 3", "  Less2",
      "  Not", "  If label 2", "  Push \"i\"", "  Push \"i\"", "  GetVariable", "  Increment", "  SetVariable",
      "  Jump label 1", "label 2:"}},
    {"IfInsideDefineFunction2",
     [](TSWFActionList& l) {
       auto& f = l.Add<TSWFActionDefineFunction2>();
       f.Name = "f";
       f.RegisterCount = 2;
       f.AddParam("x", 1);
       auto& push = l.Add<TSWFActionPush>();
       push.AddValue(1, pvRegister);
       auto& skip = l.Add<TSWFActionIf>();
       PushString(l, "a");
       l.Add<TSWFActionTrace>();
       l.AddMarker(skip.Marker());
       l.AddMarker(f.Marker());
     },
     "8E 0C 00 66 00 01 00 02 00 00 01 78 00 11 00 96 02 00 04 01 9D 02 00 07 00 96 03 00 00 61 00 26",
     {"  DefineFunction2 \"f\" (x:r1) registers 2 end label 1", "  Push r1", "  If label 2", "  Push \"a\"",
      "  Trace", "label 1:", "label 2:"}},
    {"DefineFunctionAndWith",
     [](TSWFActionList& l) {
       auto& f = l.Add<TSWFActionDefineFunction>();
       f.Name = "g";
       f.Params = {"a", "b"};
       auto& w = l.Add<TSWFActionWith>();
       l.Add<TSWFActionStop>();
       l.AddMarker(w.Marker());
       l.Add<TSWFActionPlay>();
       l.AddMarker(f.Marker());
     },
     "9B 0A 00 67 00 02 00 61 00 62 00 07 00 94 02 00 01 00 07 06",
     {"  DefineFunction \"g\" (a, b) end label 2", "  With label 1", "  Stop", "label 1:", "  Play", "label 2:"}},
    {"TryCatchFinally",
     [](TSWFActionList& l) {
       auto& t = l.Add<TSWFActionTry>();
       t.CatchName = "e";
       auto tryEnd = t.TryMarker();
       auto catchEnd = t.CatchMarker();
       auto finallyEnd = t.FinallyMarker();
       PushString(l, "t");
       l.Add<TSWFActionThrow>();
       l.AddMarker(tryEnd);
       PushString(l, "c");
       l.Add<TSWFActionTrace>();
       l.AddMarker(catchEnd);
       PushString(l, "f");
       l.Add<TSWFActionTrace>();
       l.Add<TSWFActionStop>();
       l.AddMarker(finallyEnd);
     },
     "8F 09 00 03 07 00 07 00 08 00 65 00 96 03 00 00 74 00 2A 96 03 00 00 63 00 26 96 03 00 00 66 00 26 07",
     {"  Try try Try 1 catch Catch 1 \"e\" finally Finally 1", "  Push \"t\"", "  Throw", "Try 1:",
      "  Push \"c\"", "  Trace", "Catch 1:", "  Push \"f\"", "  Trace", "  Stop", "Finally 1:"}},
    {"TryFinallyInRegister",
     [](TSWFActionList& l) {
       auto& t = l.Add<TSWFActionTry>();
       t.CatchInRegisterFlag = true;
       t.CatchRegister = 2;
       auto tryEnd = t.TryMarker();
       auto finallyEnd = t.FinallyMarker();
       l.Add<TSWFActionStop>();
       l.AddMarker(tryEnd);
       l.Add<TSWFActionPlay>();
       l.Add<TSWFActionPlay>();
       l.AddMarker(finallyEnd);
     },
     "8F 08 00 06 01 00 00 00 02 00 02 07 06 06",
     {"  Try try Try 1 finally Finally 1", "  Stop", "Try 1:", "  Play", "  Play", "Finally 1:"}},
    {"FrameControl",
     [](TSWFActionList& l) {
       l.Add<TSWFActionGotoFrame>(3);
       l.Add<TSWFActionGoToLabel>("slide_2");
       auto& g = l.Add<TSWFActionGetURL2>();
       g.LoadVariablesFlag = true;
       g.Method = 2;
       auto& g2 = l.Add<TSWFActionGotoFrame2>();
       g2.PlayFlag = true;
       g2.SceneBiasFlag = true;
       g2.SceneBias = 5;
       auto& w = l.Add<TSWFActionWaitForFrame>();
       w.Frame = 2;
       w.SkipCount = 1;
       l.Add<TSWFActionStoreRegister>(4);
       l.Add<TSWFActionCall>();
       auto& pool = l.Add<TSWFActionConstantPool>();
       pool.ConstantPool = {"x", "yz"};
       auto& url = l.Add<TSWFActionGetUrl>();
       url.URL = "http://a/\xE9";
       url.Target = "_self";
     },
     "81 02 00 03 00 8C 08 00 73 6C 69 64 65 5F 32 00 9A 01 00 82 9F 03 00 03 05 00 "
     "8A 03 00 02 00 01 87 01 00 04 9E 00 00 88 07 00 02 00 78 00 79 7A 00 "
     "83 12 00 68 74 74 70 3A 2F 2F 61 2F C3 A9 00 5F 73 65 6C 66 00",
     {"  GotoFrame 3", "  GoToLabel \"slide_2\"", "  GetURL2 POST loadVariables", "  GotoFrame2 play bias 5",
      "  WaitForFrame 2 skip 1", "  StoreRegister r4", "  Call", "  ConstantPool \"x\" \"yz\"",
      "  GetUrl \"http://a/\xC3\xA9\" \"_self\""}},
};

class ActionListBytes : public ::testing::TestWithParam<ListCase> {};

TEST_P(ActionListBytes, WritesExactBytes) {
  TSWFActionList list;
  GetParam().build(list);
  EXPECT_EQ(HexText(ListBytes(list)), HexText(Hex(GetParam().bytes)));
}

TEST_P(ActionListBytes, ReadsBackIntoRecordsAndMarkers) {
  std::vector<uint8_t> bytes = Hex(GetParam().bytes);
  TSWFActionList read;
  ReadList(bytes, read);
  EXPECT_EQ(DisassembleActions(read), GetParam().listing);
  // Written again, byte for byte.
  EXPECT_EQ(HexText(ListBytes(read)), HexText(bytes));
  for (const auto& a : read.Items()) EXPECT_NE(a->ActionCode, kActionByteCode) << ActionName(a->ActionCode);
}

TEST_P(ActionListBytes, CopyResolvesThroughCopiedMarkers) {
  TSWFActionList source;
  GetParam().build(source);
  TSWFActionList copy;
  CopyActionList(source, copy);
  // Moving the copy's records must move its own offsets: add a record in
  // front of every marker of the copy and compare with the same change made
  // to a fresh build.
  auto grow = [](TSWFActionList& l) {
    for (size_t i = 0; i < l.Count(); ++i) {
      if (l[i].ActionCode == kActionOffsetMarker) {
        l.Insert(i, std::make_shared<TSWFActionNextFrame>());
        ++i;
      }
    }
  };
  TSWFActionList fresh;
  GetParam().build(fresh);
  grow(fresh);
  grow(copy);
  EXPECT_EQ(HexText(ListBytes(copy)), HexText(ListBytes(fresh)));
  // And the source still writes its own bytes.
  EXPECT_EQ(HexText(ListBytes(source)), HexText(Hex(GetParam().bytes)));
}

INSTANTIATE_TEST_SUITE_P(Lists, ActionListBytes, ::testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ActionList, NestedForwardAndBackwardJumpsResolveAfterEdits) {
  // Offsets follow the records when records are inserted in the middle:
  // nobody computes them by hand.
  TSWFActionList l;
  auto top = std::make_shared<TSWFOffsetMarker>();
  l.AddMarker(top);
  auto& outer = l.Add<TSWFActionIf>();
  auto& inner = l.Add<TSWFActionJump>();
  l.Add<TSWFActionStop>();
  l.AddMarker(inner.Marker());
  l.Add<TSWFActionJump>().SetMarker(top);
  l.AddMarker(outer.Marker());
  EXPECT_EQ(HexText(ListBytes(l)), "9D 02 00 0B 00 99 02 00 01 00 07 99 02 00 F0 FF");
  l.Insert(3, std::make_shared<TSWFActionPlay>());
  EXPECT_EQ(HexText(ListBytes(l)), "9D 02 00 0C 00 99 02 00 02 00 06 07 99 02 00 EF FF");
  // Writing twice gives the same bytes (markers start afresh).
  EXPECT_EQ(HexText(ListBytes(l)), "9D 02 00 0C 00 99 02 00 02 00 06 07 99 02 00 EF FF");
}

TEST(ActionList, UnknownCodesAndOddRecordsStayRawAndRoundTrip) {
  // 0x70 unknown short code, 0xC5 unknown long code with a body, a Call with
  // a body it should not have, a Push with an unknown value type, a
  // GotoFrame with an extra byte.
  const std::vector<uint8_t> bytes =
      Hex("70 C5 02 00 AA BB 9E 01 00 05 96 02 00 0B 01 81 03 00 01 00 09 07");
  TSWFActionList l;
  ReadList(bytes, l);
  ASSERT_EQ(l.Count(), 6u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(l[i].ActionCode, kActionByteCode) << i;
  EXPECT_EQ(l[5].ActionCode, 0x07);
  EXPECT_EQ(HexText(ListBytes(l)), HexText(bytes));
}

TEST(ActionList, BadBranchOffsetsLeaveErrorMarkersOutOfTheList) {
  // A Jump into the middle of a Push, and one past the end.
  const std::vector<uint8_t> bytes = Hex("99 02 00 02 00 96 03 00 00 61 00 99 02 00 40 00");
  TSWFActionList l;
  ReadList(bytes, l);
  ASSERT_EQ(l.Count(), 3u);
  auto& first = dynamic_cast<TSWFActionJump&>(l[0]);
  auto& last = dynamic_cast<TSWFActionJump&>(l[2]);
  EXPECT_EQ(first.Marker()->Label, "Error Size offset: 2");
  EXPECT_EQ(last.Marker()->Label, "Error Size offset: 64");
  EXPECT_FALSE(first.Marker()->InList);
  EXPECT_EQ(HexText(ListBytes(l)), HexText(bytes));
}

TEST(ActionList, TruncatedRecordsAreKeptAsTheBytesThatAreThere) {
  for (const char* hex : {"96 05 00 00 61", "99", "99 02", "8E 20 00 66 00 01 00"}) {
    std::vector<uint8_t> bytes = Hex(hex);
    TByteSpanStream in(bytes.data(), bytes.size());
    TBitsEngine be(in);
    TSWFActionList l;
    ReadActionList(be, l, 1000);
    EXPECT_EQ(HexText(ListBytes(l)), HexText(bytes)) << hex;
  }
}

struct VersionCase {
  const char* name;
  std::function<std::shared_ptr<TSWFAction>()> make;
  uint8_t version;
};

std::shared_ptr<TSWFAction> PushOf(std::function<void(TSWFActionPush&)> fill) {
  auto p = std::make_shared<TSWFActionPush>();
  fill(*p);
  return p;
}

const VersionCase kVersionCases[] = {
    {"Stop", [] { return std::make_shared<TSWFActionStop>(); }, 3},
    {"GotoFrame", [] { return std::make_shared<TSWFActionGotoFrame>(); }, 3},
    {"Marker", [] { return std::make_shared<TSWFOffsetMarker>(); }, 3},
    {"PushStringsAndFloats", [] { return PushOf([](auto& p) { p.AddValue("a"); p.AddValue(1.5f); }); }, 4},
    {"PushBoolean", [] { return PushOf([](auto& p) { p.AddValue("a"); p.AddValue(true); }); }, 5},
    {"PushInvalidOnly", [] { return PushOf([](auto& p) { p.AddValue(1, 12); }); }, 4},
    {"Jump", [] { return std::make_shared<TSWFActionJump>(); }, 4},
    {"Trace", [] { return std::make_shared<TSWFActionTrace>(); }, 4},
    {"ByteCode", [] { return std::make_shared<TSWFActionByteCode>(); }, 4},
    {"CallFunction", [] { return std::make_shared<TSWFActionCallFunction>(); }, 5},
    {"ConstantPool", [] { return std::make_shared<TSWFActionConstantPool>(); }, 5},
    {"With", [] { return std::make_shared<TSWFActionWith>(); }, 5},
    {"StrictEquals", [] { return std::make_shared<TSWFActionStrictEquals>(); }, 6},
    {"DefineFunction2", [] { return std::make_shared<TSWFActionDefineFunction2>(); }, 7},
    {"Try", [] { return std::make_shared<TSWFActionTry>(); }, 7},
    {"Throw", [] { return std::make_shared<TSWFActionThrow>(); }, 7},
};

class ActionMinVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(ActionMinVersion, Answers) { EXPECT_EQ(GetParam().make()->MinVersion(), GetParam().version); }

INSTANTIATE_TEST_SUITE_P(Records, ActionMinVersion, ::testing::ValuesIn(kVersionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ActionRecords, EveryCodeOfTheTableIsCreatedWithItsOwnCode) {
  int known = 0;
  for (int code = 0; code < 256; ++code) {
    auto a = CreateActionByCode(static_cast<uint8_t>(code));
    if (!a) continue;
    ++known;
    EXPECT_EQ(a->ActionCode, code);
    EXPECT_STRNE(ActionName(static_cast<uint8_t>(code)), "Unknown");
  }
  EXPECT_EQ(known, 102);
  EXPECT_EQ(CreateActionByCode(0x00), nullptr);
  EXPECT_EQ(CreateActionByCode(0x70), nullptr);
}

TEST(ActionRecords, PushTypesFollowTheValues) {
  TSWFActionPush p;
  EXPECT_EQ(p.AddValue(std::monostate{}).ValueType, pvUndefined);
  EXPECT_EQ(p.AddValue(nullptr).ValueType, pvNull);
  EXPECT_EQ(p.AddValue(uint8_t{5}).ValueType, pvInteger);
  EXPECT_EQ(p.AddValue(int64_t{-5}).ValueType, pvInteger);
  EXPECT_EQ(p.AddValue(2.5f).ValueType, pvFloat);
  EXPECT_EQ(p.AddValue(2.5).ValueType, pvDouble);
  EXPECT_EQ(p.AddValue("x").ValueType, pvString);
  EXPECT_EQ(p.AddValue(false).ValueType, pvBoolean);
  auto& undef = p.AddValue("FlashVar_undefined");
  EXPECT_EQ(undef.ValueType, pvUndefined);
  EXPECT_EQ(std::get<std::string>(undef.Value), "undefined");
  EXPECT_EQ(p.AddValue("x", pvDefault).ValueType, pvString);
  EXPECT_EQ(p.AddValue(1, pvDouble).ValueType, pvDouble);
  EXPECT_EQ(p.Count(), 11);
}

TEST(ActionRecords, ByteCodeFromHexText) {
  TSWFActionByteCode raw;
  raw.SetHex("96 02 00 04 01\n26");
  EXPECT_EQ(HexText(raw.Bytes), "96 02 00 04 01 26");
  raw.SetByte(5, 0x07);
  EXPECT_EQ(raw.Byte(5), 0x07);
  EXPECT_THROW(raw.SetHex("123"), ESWFActionError);
  EXPECT_THROW(raw.Byte(9), std::out_of_range);
}

TEST(ActionRecords, BranchWithoutMarkerOrPlacedMarkerWritesItsStaticValue) {
  TSWFActionList l;
  l.Add<TSWFActionJump>().SetBranchOffset(-3);
  l.Add<TSWFActionJump>();  // no marker, no offset: 0
  auto& orphan = l.Add<TSWFActionIf>();
  orphan.Marker();  // a marker that never reaches the list
  EXPECT_EQ(HexText(ListBytes(l)), "99 02 00 FD FF 99 02 00 00 00 9D 02 00 00 00");
}

// ---------------------------------------------------------------- 16-bit fields

// `n` Stop records as raw code (written as they are).
void Filler(TSWFActionList& l, size_t n) { l.Add<TSWFActionByteCode>().Bytes.assign(n, 0x07); }

struct FieldLimitCase {
  const char* name;
  std::function<void(TSWFActionList&)> build;
  const char* error;     // nullptr: fits
  std::string fieldHex;  // when it fits: the bytes of the list from offset 3
};
void PrintTo(const FieldLimitCase& c, std::ostream* os) { *os << c.name; }

const FieldLimitCase kFieldLimitCases[] = {
    {"ForwardIfAtTheLargestOffset",
     [](TSWFActionList& l) {
       auto& b = l.Add<TSWFActionIf>();
       Filler(l, 32767);
       l.AddMarker(b.Marker());
     },
     nullptr, "FF 7F"},
    {"ForwardIfOnePast",
     [](TSWFActionList& l) {
       auto& b = l.Add<TSWFActionIf>();
       Filler(l, 32768);
       l.AddMarker(b.Marker());
     },
     "If: branch offset 32768 does not fit in 16 bits (-32768..32767)", ""},
    // Backward: the offset counts from the end of the 5-byte Jump.
    {"BackwardJumpAtTheSmallestOffset",
     [](TSWFActionList& l) {
       auto top = std::make_shared<TSWFOffsetMarker>();
       l.AddMarker(top);
       Filler(l, 32763);
       l.Add<TSWFActionJump>().SetMarker(top);
     },
     nullptr, ""},
    {"BackwardJumpOnePast",
     [](TSWFActionList& l) {
       auto top = std::make_shared<TSWFOffsetMarker>();
       l.AddMarker(top);
       Filler(l, 32764);
       l.Add<TSWFActionJump>().SetMarker(top);
     },
     "Jump: branch offset -32769 does not fit in 16 bits (-32768..32767)", ""},
    {"DefineFunctionBodyAtTheLargestSize",
     [](TSWFActionList& l) {
       auto& f = l.Add<TSWFActionDefineFunction>();
       Filler(l, 65535);
       l.AddMarker(f.Marker());
     },
     nullptr, ""},
    {"DefineFunctionBodyOnePast",
     [](TSWFActionList& l) {
       auto& f = l.Add<TSWFActionDefineFunction>();
       Filler(l, 65536);
       l.AddMarker(f.Marker());
     },
     "DefineFunction: code size 65536 does not fit in 16 bits (0..65535)", ""},
    {"DefineFunction2BodyOnePast",
     [](TSWFActionList& l) {
       auto& f = l.Add<TSWFActionDefineFunction2>();
       Filler(l, 65536);
       l.AddMarker(f.Marker());
     },
     "DefineFunction2: code size 65536 does not fit in 16 bits (0..65535)", ""},
    {"TryBlockOnePast",
     [](TSWFActionList& l) {
       auto& t = l.Add<TSWFActionTry>();
       auto end = t.TryMarker();
       Filler(l, 65536);
       l.AddMarker(end);
     },
     "Try: block size 65536 does not fit in 16 bits (0..65535)", ""},
    // Push of one string: type byte, the characters, the terminating zero.
    {"PushAtTheLargestLength",
     [](TSWFActionList& l) { l.Add<TSWFActionPush>().AddValue(std::string(65533, 'x')); },
     nullptr, "00 78"},
    {"PushOnePast",
     [](TSWFActionList& l) { l.Add<TSWFActionPush>().AddValue(std::string(65534, 'x')); },
     "Push: record length 65536 does not fit in 16 bits (at most 65535)", ""},
};

class ActionFieldLimits : public ::testing::TestWithParam<FieldLimitCase> {};

TEST_P(ActionFieldLimits, OverflowIsAnErrorNamingTheRecord) {
  const FieldLimitCase& c = GetParam();
  TSWFActionList l;
  c.build(l);
  if (!c.error) {
    std::vector<uint8_t> bytes;
    ASSERT_NO_THROW(bytes = ListBytes(l));
    if (!c.fieldHex.empty()) {
      std::vector<uint8_t> want = Hex(c.fieldHex);
      ASSERT_GE(bytes.size(), 3 + want.size());
      EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 3, bytes.begin() + 3 + static_cast<std::ptrdiff_t>(want.size())),
                want);
    }
    // Read back, every branch lands on its marker.
    TSWFActionList back;
    ReadList(bytes, back);
    for (size_t i = 0; i < back.Count(); ++i) {
      auto* b = dynamic_cast<TSWFActionBranch*>(&back[i]);
      if (!b) continue;
      for (const TBranchTarget* t : std::as_const(*b).Targets()) EXPECT_TRUE(t->Marker && t->Marker->InList) << i;
    }
    return;
  }
  try {
    ListBytes(l);
    FAIL() << "no error";
  } catch (const ESWFActionError& e) {
    EXPECT_STREQ(e.what(), c.error);
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, ActionFieldLimits, ::testing::ValuesIn(kFieldLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
