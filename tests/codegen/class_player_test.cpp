// ActionScript 2 classes compiled by us and played in Ruffle: the classes
// come from the class path folder tests/codegen/classes and reach the movie
// as DoInitAction sprites; each program runs as the script of its own frame
// and must trace exactly the expected lines.
#include <gtest/gtest.h>

#include <algorithm>

#include "compile_context.h"
#include "flash_action_script.h"
#include "movie/flash_movie.h"
#include "movie/sprite.h"
#include "player_client.h"
#include "program_movie.h"

namespace sw {
namespace {

const ProgramCase kPrograms[] = {
    {"ConstructorAndMethods",
     "var p = new Point(3, 4); trace(p.x); trace(p.length()); trace(p); trace(p.moved(2));\n"
     "trace(p instanceof Point); trace(typeof Point);",
     {"3", "5", "pt(3,4)", "pt(5,4)", "true", "function"}},
    {"InheritanceWithSuper",
     "var d = new Dog(\"Rex\"); trace(d.speak()); trace(d.shout()); trace(d instanceof Animal);\n"
     "var c = new Cat(); trace(c.speak()); trace(c.lives); trace(Animal.count);",
     {"Rex the dog makes a sound: woof", "REX THE DOG", "true", "cat makes a sound", "9", "2"}},
    {"GettersAndSetters",
     "var t = new Temperature(); trace(t.fahrenheit); t.fahrenheit = 212; trace(t.getCelsius());\n"
     "trace(t.kelvin); t.kelvin = 5; trace(t.kelvin);",
     {"32", "100", "373", "373"}},
    {"StaticMembers",
     "trace(Counter.next()); trace(Counter.twice()); trace(Counter.PREFIX); Counter.PREFIX = \"m\";\n"
     "trace(Counter.next()); trace(Counter.total); Counter.total = 10; trace(Counter.next());",
     {"n1", "n2n3", "n", "m4", "4", "m11"}},
    {"InterfacesWithInstanceof",
     "var s = new Square(3); trace(s.area()); trace(s instanceof Square); trace(s instanceof INamed);\n"
     "trace(s instanceof IShape); trace(new Point(1, 1) instanceof IShape);",
     {"9", "true", "true", "true", "false"}},
    {"PackageClassWithImport",
     "import shapes.geo.Circle;\n"
     "var c = new Circle(4); trace(c.diameter()); trace(Circle.unit().diameter());\n"
     "trace(c instanceof shapes.geo.Circle); trace(typeof _global.shapes.geo);",
     {"8", "2", "true", "object"}},
    {"QualifiedNameWithoutImport",
     "trace(shapes.Box.size()); var b = new shapes.Box(); trace(b instanceof shapes.Box);",
     {"3", "true"}},
    {"ClassDefinedInTheScript",
     "class Inline { var v = 7; function value() { return v * 2; } }\n"
     "var i = new Inline(); trace(i.value()); trace(i instanceof Inline);",
     {"14", "true"}},
    {"ClassOfTheMovieVersionFolder", "trace(Chooser.which());", {"fp8"}},
    {"IncludedSource", "#include \"greet.as\"\ntrace(greet(\"Ann\")); trace(included);", {"hi Ann", "yes"}},
    {"ClassFileWithByteOrderMark", "trace(Marked.hello());", {"marked"}},
    {"SecondCompilationReusesTheClass",
     "var q = new Point(1, 0); trace(q.length()); var m = new Dog(\"Max\"); trace(m.speak());",
     {"1", "Max the dog makes a sound: woof"}},
};

TEST(ClassesInPlayer, ProgramsTraceExactly) {
  TFlashMovie movie(0, 0, 160, 120, 30);
  movie.SetVersion(8);
  movie.SetCompressed(true);
  TCompileContext context(8, &movie);
  context.AddClassPath(SW_SOURCE_DIR "/tests/codegen/classes");
  context.AddIncludePath(SW_SOURCE_DIR "/tests/codegen/include");
  ASSERT_NO_FATAL_FAILURE(AddProgramFrames(movie, context, kPrograms));
  // One sprite per class, however many scripts use it: Point, Animal, Dog,
  // Cat, Temperature, Counter, IShape, INamed, Square, Circle, Box, Inline,
  // Chooser, Marked.
  EXPECT_EQ(movie.Sprites().Count(), 14);
  ExpectProgramsTrace(movie, "codegen/classes.swf", kPrograms);
}

// A sprite's frame and init scripts compile through the movie's compile
// context and run in the player: the init script before the frame scripts.
TEST(ClassesInPlayer, SpriteScriptsCompileThroughTheMovie) {
  TFlashMovie movie(0, 0, 160, 120, 30);
  movie.SetVersion(8);
  TFlashSprite& sprite = movie.AddSprite();
  ASSERT_TRUE(sprite.InitActionsScript().Compile("trace(\"init\"); _global.seen = 1;"));
  ASSERT_TRUE(sprite.FrameActionsScript().Compile("trace(\"sprite frame 1 \" + _global.seen);"));
  sprite.ShowFrame();
  ASSERT_TRUE(sprite.FrameActionsScript().Compile("trace(\"sprite frame 2\"); stop();"));
  sprite.ShowFrame();
  movie.PlaceObject(&sprite, 1);
  auto main = std::make_unique<TFlashActionScript>(&movie);
  ASSERT_TRUE(main->Compile("trace(\"main\"); stop();"));
  movie.SetFrameActionsObject(std::move(main));
  movie.ShowFrame();
  ASSERT_EQ(movie.CompileMessages().Bytes().size(), 0u);
  movie.MakeStream();

  player::PlayerRequest req;
  req.movie = player::PlayerOutputPath("codegen/sprite_scripts.swf");
  movie.SaveToFile(req.movie);
  req.untilTrace = "sprite frame 2";
  req.time = 3000;
  const player::PlayerReport rep = player::PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  // The init actions run first, before any frame script.
  std::vector<std::string> traces = rep.traces;
  ASSERT_FALSE(traces.empty()) << rep.Summary();
  EXPECT_EQ(traces.front(), "init");
  std::sort(traces.begin(), traces.end());
  EXPECT_EQ(traces, (std::vector<std::string>{"init", "main", "sprite frame 1 1", "sprite frame 2"}));
}

}  // namespace
}  // namespace sw
