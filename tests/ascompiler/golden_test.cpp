// The printed trees of the corpus scripts and their classes, compared with
// the checked-in listings in fixtures/golden/. Run with SW_UPDATE_GOLDEN=1
// to rewrite the listings, then review the difference.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "compile_context.h"
#include "parse_listing.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

class GoldenTest : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenTest, ListingMatches) {
  sw::TCompileContext context;
  context.AddClassPath(swtest::Fixture("classpath"));
  std::string listing = sw::ParseListing(
      context, swtest::ReadText(swtest::Fixture("scripts/" + GetParam() + ".as")));
  fs::path golden = swtest::Fixture("golden/" + GetParam() + ".tree");
  if (std::getenv("SW_UPDATE_GOLDEN")) {
    fs::create_directories(golden.parent_path());
    std::ofstream(golden, std::ios::binary) << listing;
  }
  EXPECT_EQ(listing, swtest::ReadText(golden)) << golden;
}

INSTANTIATE_TEST_SUITE_P(Corpus, GoldenTest,
                         ::testing::Values("slideshow", "flash5", "objects",
                                           "button", "clip", "uses_classes"));

}  // namespace
