// Event handlers compiled onto buttons and placements: which condition
// action or clip-action record each handler fills, its exact records, the
// constant pool per handler, and the handlers a target refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compile_context.h"
#include "compile_error.h"
#include "compile_events.h"
#include "flash_action_script.h"
#include "movie/button.h"
#include "movie/flash_movie.h"
#include "movie/place_object.h"
#include "movie/sprite.h"

namespace sw {
namespace {

// Joins the disassembled lines, each ending in a newline, into the text the expected records are
// written as.
std::string Disasm(const TSWFActionList& list) {
  std::string out;
  for (const auto& line : DisassembleActions(list)) out += line + "\n";
  return out;
}

std::string Messages(TFlashMovie& movie) {
  const auto& bytes = movie.CompileMessages().Bytes();
  return std::string(bytes.begin(), bytes.end());
}

// One condition action or clip-action record as compiled.
struct Compiled {
  // Bitmask of the record's conditions or clip event flags; key holds the key code, which is 0
  // when no key is set or it is not recognised.
  uint32_t events;  // button conditions or clip events
  int key;
  const char* records;
};

struct HandlerCase {
  const char* name;
  const char* source;
  std::vector<Compiled> expected;
};

// Members are initialised in declaration order, so the movie exists before the context that points
// to it and before the button, sprite and placement made from it; this context is separate from
// the movie's own.
struct EventsFixture {
  TFlashMovie movie{0, 0, 100, 100, 8};
  TCompileContext context{8, &movie};
  TFlashButton& button = movie.AddButton(true);
  TFlashSprite& sprite = movie.AddSprite();
  TFlashPlaceObject& placement = movie.PlaceObject(&sprite, 1);
  EventsFixture() { movie.SetVersion(8); }
};

class ButtonHandlers : public testing::TestWithParam<HandlerCase> {};

TEST_P(ButtonHandlers, FillOneConditionActionEach) {
  EventsFixture f;
  // CompileButton is the throwing form and writes one condition action per handler into the
  // DefineButton2.
  CompileButton(f.context, GetParam().source, f.button);
  const auto& actions = f.button.Button2Tag()->CondActions;
  ASSERT_EQ(actions.size(), GetParam().expected.size());
  for (size_t i = 0; i < actions.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(actions[i]->Conditions, GetParam().expected[i].events);
    EXPECT_EQ(actions[i]->KeyCode, GetParam().expected[i].key);
    EXPECT_EQ(Disasm(actions[i]->Actions), GetParam().expected[i].records);
  }
}

// In "SecondPoolHoldsTheFirstEntriesToo" the pool grows across the handlers of one compile, so "b"
// becomes c1 after "a"; in "HandlerFunctionsComeFirst" the function body is emitted before the
// call that jumps over it to L1.
const HandlerCase kButtonCases[] = {
    {"Release", "on (release) { a = 1; }",
     {{bcOverDownToOverUp, 0,
       "  ConstantPool \"a\"\n"
       "  Push c0 1\n"
       "  SetVariable\n"}}},
    {"EventListSetsEveryCondition", "on (rollOver, rollOut, dragOver) { ; }",
     {{bcIdleToOverUp | bcOverUpToIdle | bcOutDownToOverDown, 0, ""}}},
    {"AllButtonEventsInTableOrder",
     "on (rollOver, rollOut, press, release, dragOver, dragOut, releaseOutside, menuDragOver, menuDragOut) { ; }",
     {{0x1FF, 0, ""}}},
    {"KeyPressTakesTheKeyTable", "on (keyPress \"<Enter>\") { play(); }",
     {{0, 13,
       "  Play\n  Push undefined\n  Pop\n"}}},
    {"KeyPressOfOneCharacterIsItsCode", "on (keyPress \"a\") { ; } on (keyPress \"Key.LEFT\") { ; } on (keyPress \"<Left>\") { ; }",
     {{0, 97, ""}, {0, 37, ""}, {0, 1, ""}}},
    {"UnknownKeyTextGivesZero", "on (keyPress \"<Escape>\") { ; }", {{0, 0, ""}}},
    {"SecondPoolHoldsTheFirstEntriesToo", "on (press) { a = 1; }\non (release) { b = a; }",
     {{bcOverUpToOverDown, 0,
       "  ConstantPool \"a\"\n"
       "  Push c0 1\n"
       "  SetVariable\n"},
      {bcOverDownToOverUp, 0,
       "  ConstantPool \"a\" \"b\"\n"
       "  Push c1 c0\n"
       "  GetVariable\n"
       "  SetVariable\n"}}},
    {"HandlerFunctionsComeFirst", "on (release) { go(); function go() { stop(); } }",
     {{bcOverDownToOverUp, 0,
       "  ConstantPool \"go\"\n"
       "  DefineFunction2 \"go\" () registers 1 suppressSuper suppressArguments suppressThis end L1\n"
       "  Stop\n"
       "  Push undefined\n"
       "  Pop\n"
       "L1:\n"
       "  Push 0 c0\n"
       "  CallFunction\n"
       "  Pop\n"}}},
    {"SameEventsTwiceGetTwoActions", "on (release) { play(); } on (release) { stop(); }",
     {{bcOverDownToOverUp, 0, "  Play\n  Push undefined\n  Pop\n"}, {bcOverDownToOverUp, 0, "  Stop\n  Push undefined\n  Pop\n"}}},
    {"ImportsAndEmptyStatementsBesideHandlers", "//# note\n;\non (press) { stop(); }",
     {{bcOverUpToOverDown, 0, "  Stop\n  Push undefined\n  Pop\n"}}},
};

// Identical events on two handlers still give two condition actions, and a //# comment or an empty
// statement outside handlers is accepted, unlike other statements.
INSTANTIATE_TEST_SUITE_P(Events, ButtonHandlers, testing::ValuesIn(kButtonCases),
                         [](const auto& info) { return std::string(info.param.name); });

class ClipHandlers : public testing::TestWithParam<HandlerCase> {};

TEST_P(ClipHandlers, FillOneNewClipActionRecordEach) {
  EventsFixture f;
  // The eighteen listed clip events set every bit of 0x7FFFF except ceKeyPress, which comes from
  // on (keyPress ...) instead; an unknown key still sets that flag with key code 0.
  CompilePlaceObject(f.context, GetParam().source, f.placement);
  ASSERT_TRUE(f.placement.PlaceTag().HasClipActions());
  const TSWFClipActions& clip = f.placement.PlaceTag().ClipActions();
  ASSERT_EQ(clip.Count(), GetParam().expected.size());
  for (size_t i = 0; i < clip.Count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(clip.Record(i).EventFlags, GetParam().expected[i].events);
    EXPECT_EQ(clip.Record(i).KeyCode(), GetParam().expected[i].key);
    EXPECT_EQ(Disasm(clip.Record(i).Actions), GetParam().expected[i].records);
  }
}

const HandlerCase kClipCases[] = {
    {"EnterFrame", "onClipEvent (enterFrame) { n++; }",
     {{ceEnterFrame, 0,
       "  ConstantPool \"n\"\n"
       "  Push c0 c0\n"
       "  GetVariable\n"
       "  Increment\n"
       "  SetVariable\n"}}},
    {"EventListInOneRecord", "onClipEvent (load, mouseDown, data) { stop(); }",
     {{ceLoad | ceMouseDown | ceData, 0, "  Stop\n  Push undefined\n  Pop\n"}}},
    {"AllClipEventsInTableOrder",
     "onClipEvent (keyUp, keyDown, mouseUp, mouseDown, mouseMove, unload, enterFrame, load, dragOver,"
     " rollOut, rollOver, releaseOutside, release, press, initialize, data, construct, dragOut) { ; }",
     {{0x7FFFF & ~uint32_t{ceKeyPress}, 0, ""}}},
    {"KeyPressHandlerOnAClip", "on (keyPress \"<Enter>\") { play(); }", {{ceKeyPress, 13, "  Play\n  Push undefined\n  Pop\n"}}},
    {"UnknownKeyStillMarksAKeyPress", "on (keyPress \"<Tab>\") { ; }", {{ceKeyPress, 0, ""}}},
    {"SecondPoolHoldsTheFirstEntriesToo", "onClipEvent (load) { a = 1; } onClipEvent (unload) { b = 2; }",
     {{ceLoad, 0,
       "  ConstantPool \"a\"\n"
       "  Push c0 1\n"
       "  SetVariable\n"},
      {ceUnload, 0,
       "  ConstantPool \"a\" \"b\"\n"
       "  Push c1 2\n"
       "  SetVariable\n"}}},
};

INSTANTIATE_TEST_SUITE_P(Events, ClipHandlers, testing::ValuesIn(kClipCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  bool button;  // compiled onto the button, else onto the placement
  const char* source;
  const char* message;
};

class RefusedHandlers : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedHandlers, FailWithTheirMessage) {
  EventsFixture f;
  const RefusedCase& c = GetParam();
  try {
    if (c.button)
      CompileButton(f.context, c.source, f.button);
    else
      CompilePlaceObject(f.context, c.source, f.placement);
    // Reached only when no exception was thrown, so a refused source that compiles fails the test.
    FAIL() << "compiled: " << c.source;
  } catch (const EActionCompileError& e) {
    EXPECT_STREQ(e.what(), c.message);
  }
  // The context compiles again afterwards.
  CompileButton(f.context, "on (press) { play(); }", f.button);
}

const RefusedCase kRefusedCases[] = {
    {"ClipHandlerOnAButton", true, "on (press) { ; }\n\nonClipEvent (load) { ; }", "Invalid event handler type in line 3"},
    {"ButtonHandlerOnAPlacement", false, "\non (release) { ; }", "Invalid event handler type in line 2"},
    {"StatementOutsideHandlers", true, "on (press) { ; }\nx = 1;", "Statement outside of an event handler in line 2"},
    {"FunctionOutsideHandlers", false, "function f() {}", "Statement outside of an event handler in line 1"},
    {"HandlerInsideAHandler", true, "on (press) {\n on (release) { ; } }", "Invalid event handler type in line 2"},
    {"UnknownButtonEvent", true, "on (click) { ; }", "Unknown button event: click in line 1"},
    {"ButtonEventsAreCaseSensitive", true, "on (Release) { ; }", "Unknown button event: Release in line 1"},
    {"UnknownClipEvent", false, "\nonClipEvent (enterframe) { ; }", "Unknown clip event: enterframe in line 2"},
};

INSTANTIATE_TEST_SUITE_P(Events, RefusedHandlers, testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EventHandlers, FrameScriptRefusesHandlers) {
  TFlashMovie movie(0, 0, 100, 100, 8);
  EXPECT_FALSE(movie.FrameActions().Compile("stop();\non (release) { play(); }"));
  EXPECT_EQ(Messages(movie), "Invalid event handler type in line 2");
}

TEST(EventHandlers, HandlersBeforeAFailureStay) {
  EventsFixture f;
  // The press handler compiled before the failing getURL() keeps its records, and the button still
  // holds two condition actions.
  EXPECT_FALSE(f.button.CompileActions("on (press) { play(); }\non (release) { getURL(); }"));
  EXPECT_EQ(Messages(f.movie), "Invalid parameters list in \"getUrl\" in line 2\n\"getUrl\" requires 1, 2 or 3 parameters");
  ASSERT_EQ(f.button.Button2Tag()->CondActions.size(), 2u);
  EXPECT_EQ(Disasm(f.button.Button2Tag()->CondActions[0]->Actions), "  Play\n  Push undefined\n  Pop\n");
}

// The catching forms compile through the movie's context, report failures
// in the movie's compile messages and leave a movie that is still written.
TEST(EventHandlers, CatchingFormsReportToTheMovie) {
  EventsFixture f;
  EXPECT_TRUE(f.button.CompileActions("on (release) { trace(\"r\"); }"));
  EXPECT_TRUE(f.placement.CompileClipEvents("onClipEvent (enterFrame) { trace(\"e\"); }"));
  // The catching forms create the movie's own context on first use, so it is non-null only after a
  // compile.
  ASSERT_NE(f.movie.CompileContextOrNull(), nullptr);
  EXPECT_EQ(Messages(f.movie), "");

  EXPECT_FALSE(f.button.CompileActions("on (release) { x = ; }"));
  EXPECT_FALSE(f.placement.CompileClipEvents("onClipEvent (jump) { ; }"));
  EXPECT_EQ(Messages(f.movie), "Parse Error in line: 1 pos: 21Unknown clip event: jump in line 1");

  f.movie.ShowFrame();
  f.movie.MakeStream();
  // The placement with clip events reports a minimum version of 5, and the movie still closes one
  // frame.
  EXPECT_EQ(f.placement.MinVersion(), 5);
  EXPECT_EQ(f.movie.FrameCount(), 1);
}

// A class used by a handler is compiled into the movie like one used by a
// frame script: once, into the init actions of a new sprite.
TEST(EventHandlers, ClassesUsedByHandlersAreCompiled) {
  const std::string dir = std::string(SW_BINARY_DIR) + "/test-data/events_classes/";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "Greeter.as") << "class Greeter { static function hi() { trace(\"hi\"); } }\n";
  EventsFixture f;
  f.movie.CompileContext().AddClassPath(dir);
  // Two handlers use Greeter but only one sprite is added; the sprite count from before the
  // compiles is the index of the new sprite.
  const int sprites = f.movie.Sprites().Count();
  EXPECT_TRUE(f.button.CompileActions("on (release) { Greeter.hi(); }")) << Messages(f.movie);
  EXPECT_TRUE(f.placement.CompileClipEvents("onClipEvent (load) { Greeter.hi(); }")) << Messages(f.movie);
  ASSERT_EQ(f.movie.Sprites().Count(), sprites + 1);
  EXPECT_GT(f.movie.Sprites().Items(sprites)->CharacterId(), 0);
}

// A DefineButton has no condition actions: its handlers fail like any
// compile error.
TEST(EventHandlers, ADefineButtonRefusesHandlers) {
  TFlashMovie movie(0, 0, 100, 100, 8);
  // Passing false makes a button without condition actions, so the compile fails with the message
  // below instead of throwing.
  EXPECT_FALSE(movie.AddButton(false).CompileActions("on (release) { play(); }"));
  EXPECT_EQ(Messages(movie), "Condition actions need a DefineButton2");
}

TEST(EventHandlers, CompileFromStreamAndFile) {
  EventsFixture f;
  TMemoryStream stream(std::vector<uint8_t>{'o', 'n', '(', 'p', 'r', 'e', 's', 's', ')', '{', ';', '}'});
  stream.Seek(0, TSeekOrigin::End);  // compiling rewinds the stream
  EXPECT_TRUE(f.button.CompileActions(stream));
  EXPECT_EQ(f.button.Button2Tag()->CondActions.size(), 1u);
  // The file forms throw when the file cannot be read, rather than returning false.
  EXPECT_THROW(f.button.CompileActionsFile("/nonexistent/handlers.as"), std::exception);
  EXPECT_THROW(f.placement.CompileClipEventsFile("/nonexistent/handlers.as"), std::exception);
}

TEST(EventHandlers, MovieFrameActionsAreCreatedOnFirstAccessAndCloseWithTheFrame) {
  TFlashMovie movie(0, 0, 100, 100, 8);
  TFlashActionScript& first = movie.FrameActions();
  EXPECT_EQ(&movie.FrameActions(), &first);
  EXPECT_TRUE(first.Compile("a = 1;"));
  TCompileContext* context = movie.CompileContextOrNull();
  ASSERT_NE(context, nullptr);
  // ShowFrame puts the open script ahead of the frame's own object and closes it, so the next call
  // to FrameActions returns a new script.
  movie.ShowFrame();
  ASSERT_EQ(movie.Objects().size(), 2u);
  EXPECT_EQ(movie.Objects()[0].get(), &first);

  TFlashActionScript& second = movie.FrameActions();
  EXPECT_NE(&second, &first);
  EXPECT_TRUE(second.Compile("b = 2;"));
  EXPECT_EQ(movie.CompileContextOrNull(), context);  // one context per movie
  // The new script starts its own pool holding only "b", unlike the handlers of one compile, whose
  // pool grows.
  EXPECT_EQ(Disasm(second.Actions()),
            "  ConstantPool \"b\"\n"
            "  Push c0 2\n"
            "  SetVariable\n");
}

TEST(EventHandlers, AWaitingDoActionKeepsItsPlaceBeforeTheNewScript) {
  TFlashMovie movie(0, 0, 100, 100, 8);
  auto tag = std::make_unique<TSWFDoAction>();
  TSWFDoAction* raw = tag.get();
  // The queued DoAction passes to the movie; raw keeps its address so the test can check it comes
  // first, before the script created after it.
  movie.SetFrameActionsObject(std::move(tag));
  TFlashActionScript& script = movie.FrameActions();
  movie.ShowFrame();
  ASSERT_EQ(movie.Objects().size(), 3u);
  EXPECT_EQ(movie.Objects()[0].get(), raw);
  EXPECT_EQ(movie.Objects()[1].get(), &script);
}

}  // namespace
}  // namespace sw
