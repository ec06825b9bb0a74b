// Hand-built action lists played in Ruffle: the traces they make are exactly
// the ones expected. The movie runs all scripts in frame 1 and then jumps to
// a labelled frame and stops there.
#include <gtest/gtest.h>

#include "movie/flash_movie.h"
#include "player_client.h"
#include "swf/action_tags.h"

namespace sw {
namespace {

using player::PlayerOutputPath;
using player::PlayerReport;
using player::PlayerRequest;
using player::PlayerRun;

void Trace(TSWFActionList& l, TPushValueInfo::TValue v) {
  l.Add<TSWFActionPush>().AddValue(std::move(v));
  l.Add<TSWFActionTrace>();
}

// trace(1 + 2 * 3); trace("ab" + "cd"); trace(7 % 4); trace(2.5 - 1)
void Arithmetic(TSWFActionList& l) {
  auto& p = l.Add<TSWFActionPush>();
  p.AddValue(1);
  p.AddValue(2);
  p.AddValue(3);
  l.Add<TSWFActionMultiply>();
  l.Add<TSWFActionAdd2>();
  l.Add<TSWFActionTrace>();
  auto& s = l.Add<TSWFActionPush>();
  s.AddValue("ab");
  s.AddValue("cd");
  l.Add<TSWFActionStringAdd>();
  l.Add<TSWFActionTrace>();
  auto& m = l.Add<TSWFActionPush>();
  m.AddValue(7);
  m.AddValue(4);
  l.Add<TSWFActionModulo>();
  l.Add<TSWFActionTrace>();
  auto& d = l.Add<TSWFActionPush>();
  d.AddValue(2.5);
  d.AddValue(1.0f);
  l.Add<TSWFActionSubtract>();
  l.Add<TSWFActionTrace>();
}

// for (i = 0; i < 3; i++) trace("loop " + i);
void Loop(TSWFActionList& l) {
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
  l.Add<TSWFActionPush>().AddValue("loop ");
  l.Add<TSWFActionPush>().AddValue("i");
  l.Add<TSWFActionGetVariable>();
  l.Add<TSWFActionAdd2>();
  l.Add<TSWFActionTrace>();
  auto& inc = l.Add<TSWFActionPush>();
  inc.AddValue("i");
  inc.AddValue("i");
  l.Add<TSWFActionGetVariable>();
  l.Add<TSWFActionIncrement>();
  l.Add<TSWFActionSetVariable>();
  l.Add<TSWFActionJump>().SetMarker(top);
  l.AddMarker(exit.Marker());
}

// function size(n) { if (n > 5) return "big"; return "small"; } with n in
// register 1; function mul(a, b) { return a * b; } with registers 1 and 2.
void Functions(TSWFActionList& l) {
  auto& size = l.Add<TSWFActionDefineFunction2>();
  size.Name = "size";
  size.RegisterCount = 2;
  size.SuppressThis = size.SuppressArguments = size.SuppressSuper = true;
  size.AddParam("n", 1);
  auto& cmp = l.Add<TSWFActionPush>();
  cmp.AddValue(1, pvRegister);
  cmp.AddValue(5);
  l.Add<TSWFActionGreater>();
  auto& small = l.Add<TSWFActionIf>();
  small.Marker();
  l.Add<TSWFActionPush>().AddValue("small");
  l.Add<TSWFActionReturn>();
  l.AddMarker(small.Marker());
  l.Add<TSWFActionPush>().AddValue("big");
  l.Add<TSWFActionReturn>();
  l.AddMarker(size.Marker());

  auto& mul = l.Add<TSWFActionDefineFunction2>();
  mul.Name = "mul";
  mul.RegisterCount = 3;
  mul.SuppressThis = mul.SuppressArguments = mul.SuppressSuper = true;
  mul.AddParam("a", 1);
  mul.AddParam("b", 2);
  auto& regs = l.Add<TSWFActionPush>();
  regs.AddValue(1, pvRegister);
  regs.AddValue(2, pvRegister);
  l.Add<TSWFActionMultiply>();
  l.Add<TSWFActionReturn>();
  l.AddMarker(mul.Marker());

  for (int n : {7, 3}) {
    auto& call = l.Add<TSWFActionPush>();
    call.AddValue(n);
    call.AddValue(1);
    call.AddValue("size");
    l.Add<TSWFActionCallFunction>();
    l.Add<TSWFActionTrace>();
  }
  auto& call = l.Add<TSWFActionPush>();
  call.AddValue(7);
  call.AddValue(6);
  call.AddValue(2);
  call.AddValue("mul");
  l.Add<TSWFActionCallFunction>();
  l.Add<TSWFActionTrace>();
}

// With a constant pool: trace(greeting + " " + who) from pool entries.
void ConstantPool(TSWFActionList& l) {
  l.Add<TSWFActionConstantPool>().ConstantPool = {"hello", "world", " "};
  auto& p = l.Add<TSWFActionPush>();
  p.AddValue(0, pvConstant8);
  p.AddValue(2, pvConstant8);
  l.Add<TSWFActionAdd2>();
  l.Add<TSWFActionPush>().AddValue(1, pvConstant16);
  l.Add<TSWFActionAdd2>();
  l.Add<TSWFActionTrace>();
}

// try { throw "oops"; } catch (e) { trace("caught " + e); } finally { trace("finally"); }
void TryCatch(TSWFActionList& l) {
  auto& t = l.Add<TSWFActionTry>();
  t.CatchName = "e";
  auto tryEnd = t.TryMarker();
  auto catchEnd = t.CatchMarker();
  auto finallyEnd = t.FinallyMarker();
  l.Add<TSWFActionPush>().AddValue("oops");
  l.Add<TSWFActionThrow>();
  l.Add<TSWFActionJump>().SetMarker(catchEnd);
  l.AddMarker(tryEnd);
  l.Add<TSWFActionPush>().AddValue("caught ");
  l.Add<TSWFActionPush>().AddValue("e");
  l.Add<TSWFActionGetVariable>();
  l.Add<TSWFActionAdd2>();
  l.Add<TSWFActionTrace>();
  l.AddMarker(catchEnd);
  Trace(l, "finally");
  l.AddMarker(finallyEnd);
}

TEST(ActionsInPlayer, HandBuiltListsTraceExactly) {
  TFlashMovie movie(0, 0, 160, 120, 8, true);
  movie.SetVersion(8);
  movie.SetCompressed(true);

  auto frame1 = std::make_unique<TSWFDoAction>();
  TSWFActionList& l = frame1->Actions();
  Trace(l, "start");
  Arithmetic(l);
  Loop(l);
  Functions(l);
  ConstantPool(l);
  TryCatch(l);
  l.Add<TSWFActionGoToLabel>("two");
  l.Add<TSWFActionStop>();
  movie.SetFrameActionsObject(std::move(frame1));
  movie.ShowFrame();

  movie.FrameLabel = "two";
  auto frame2 = std::make_unique<TSWFDoAction>();
  Trace(frame2->Actions(), "at two");
  frame2->Actions().Add<TSWFActionStop>();
  movie.SetFrameActionsObject(std::move(frame2));
  movie.ShowFrame();

  auto frame3 = std::make_unique<TSWFDoAction>();
  Trace(frame3->Actions(), "at three");
  movie.SetFrameActionsObject(std::move(frame3));
  movie.ShowFrame();
  movie.MakeStream();
  EXPECT_EQ(movie.Version(), 8);

  PlayerRequest req;
  req.movie = PlayerOutputPath("actions/traces.swf");
  movie.SaveToFile(req.movie);
  req.time = 1000;
  const PlayerReport rep = PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  EXPECT_EQ(rep.traces, (std::vector<std::string>{"start", "7", "abcd", "3", "1.5", "loop 0", "loop 1",
                                                  "loop 2", "big", "small", "42", "hello world", "caught oops",
                                                  "finally", "at two"}))
      << rep.Summary();
}

}  // namespace
}  // namespace sw
