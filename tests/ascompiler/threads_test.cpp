// Two compile contexts parse on two threads at once with the same results
// as one after the other.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "compile_context.h"
#include "test_support.h"
#include "tree_printer.h"

namespace {

// The printed trees of every corpus script and the classes it loads.
std::string ParseCorpus() {
  std::string out;
  for (const char* name : {"slideshow.as", "flash5.as", "objects.as",
                           "button.as", "clip.as", "uses_classes.as"}) {
    sw::TCompileContext context;
    context.AddClassPath(swtest::Fixture("classpath"));
    try {
      auto& unit = context.ParseScript(
          swtest::ReadText(swtest::Fixture(std::string("scripts/") + name)));
      context.LoadUsedClasses();
      out += sw::TTreePrinter::Print(*unit.Program, context.Strings());
      for (auto* info : context.Classes().Classes())
        if (info->Unit)
          out += sw::TTreePrinter::Print(*info->Unit->Program, context.Strings());
    } catch (const std::exception& e) {
      out += e.what();
    }
    // A failing script in the same context between the others.
    out += swtest::ParseError(context, "x = (;");
  }
  return out;
}

TEST(ThreadsTest, TwoContextsParseConcurrently) {
  const std::string expected = ParseCorpus();
  ASSERT_NE(expected.find("class com.example.shapes.Circle"), std::string::npos);
  constexpr int kRounds = 5;
  std::vector<std::string> results(2);
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&results, t] {
      for (int i = 0; i < kRounds; ++i) results[t] += ParseCorpus();
    });
  for (auto& thread : threads) thread.join();
  std::string repeated;
  for (int i = 0; i < kRounds; ++i) repeated += expected;
  EXPECT_EQ(results[0], repeated);
  EXPECT_EQ(results[1], repeated);
}

}  // namespace
