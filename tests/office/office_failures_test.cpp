// Broken and awkward inputs of Open and Export, all in one office: each ends
// in its own clear result, and the office answers the next call.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "office_session.h"

namespace {

namespace fs = std::filesystem;
using namespace swtest;

// Decks of the shared corpus; the test skips itself when this folder does not exist.
const fs::path kDecks = fs::path(SW_SHARED_DIR) / "corpus" / "decks";
// The result code that Slides.Item is expected to return for an index outside 1..Count, checked
// below for 0, -1 and 9 on an eight-slide deck.
constexpr sw_hresult kBadIndex = static_cast<sw_hresult>(0x8002000B);

// Arguments for Presentations.Open: the path followed by three zeros, the same four-argument call
// made for the good deck later on.
std::vector<VariantPtr> OpenArgs(const std::string& path) {
  std::vector<VariantPtr> a;
  a.push_back(Arg(path));
  a.push_back(Arg(0));
  a.push_back(Arg(0));
  a.push_back(Arg(0));
  return a;
}

// Writes the string as raw bytes; an empty string leaves a file of size zero, which the "is empty"
// case needs.
void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(OfficeFailures, BrokenAndAwkwardInputs) {
  if (!fs::exists(kDecks)) GTEST_SKIP() << "corpus not present";
  TOfficeSession session;
  TLate app = Must(TLate::Create("PowerPoint.Application")).Object();
  ASSERT_TRUE(app);
  TLate presentations = Must(app.Get("Presentations")).Object();
  // Every input the cases build lives in this folder, so the lock-file scan after the loop covers
  // all of them.
  const fs::path w = session.Work();
  // The eight-slide deck that the truncated, unreadable and oddly named copies come from, which is
  // why those copies expect 8 slides.
  const fs::path good = kDecks / "08_timings.pptx";

  Write(w / "empty.ppt", "");
  Write(w / "text.ppt", "This is plain text, not a presentation.\n");
  {
    std::ifstream in(good, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first half of the bytes starts like the .pptx but cannot be read as one, so it is
    // expected to fail with "not a presentation" like plain text.
    Write(w / "truncated.pptx", bytes.substr(0, bytes.size() / 2));
  }
  // A folder named like a deck, so Open has to tell it apart by the kind of entry rather than by
  // the extension.
  fs::create_directories(w / "folder.ppt");
  fs::copy_file(good, w / "unreadable.pptx");
  // Removes every permission; the last line of the test gives them back.
  fs::permissions(w / "unreadable.pptx", fs::perms::none);
  // Permissions do not stop root, so the unreadable deck and the locked target are only tried when
  // this is false.
  bool root = geteuid() == 0;  // root reads any file

  struct Case {
    std::string name;       // as given to Open
    std::string expected;   // a part of the failure's text; empty: opens
    int slides = 0;         // when it opens
  };
  std::vector<Case> cases = {
      {(w / "missing.ppt").string(), "does not exist"},
      {(w / "empty.ppt").string(), "is empty"},
      {(w / "text.ppt").string(), "not a presentation"},
      {(w / "truncated.pptx").string(), "not a presentation"},
      {(w / "folder.ppt").string(), "is a folder"},
      {"08_timings.pptx", "not absolute"},
      {"relative/08_timings.pptx", "not absolute"},
  };
  // Added only for other users, since root would open the file.
  if (!root) cases.push_back({(w / "unreadable.pptx").string(), "cannot be read"});
  // Names the office must take literally.
  for (const std::string name : {"with space.pptx", "hash#1.pptx", "per%20cent.pptx",
                                 "quote\"s and 'single'.pptx", "Pr\u00e4sentation \u00fc\u4e2d.pptx"}) {
    // Each copy must open with all 8 slides, so no part of these names may be treated as escapes
    // or special characters.
    fs::copy_file(good, w / name);
    cases.push_back({(w / name).string(), "", 8});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Called without Must, so a failing Open hands back its result for the checks below.
    TCallResult r = presentations.Call("Open", OpenArgs(c.name));
    if (c.expected.empty()) {
      ASSERT_TRUE(r.Ok()) << r.Describe();
      TLate slides = Must(r.Object().Get("Slides")).Object();
      EXPECT_EQ(Must(slides.Get("Count")).Integer(), c.slides);
    } else {
      EXPECT_FALSE(r.Ok());
      EXPECT_NE(r.description.find(c.expected), std::string::npos) << r.Describe();
      // The failure must also name the file, but only for names holding a slash; the bare
      // "08_timings.pptx" is exempt.
      if (c.name.find('/') != std::string::npos) {
        EXPECT_NE(r.description.find(c.name), std::string::npos) << "names the file: " << r.Describe();
      }
      // Every failure reports the application's name as its source.
      EXPECT_EQ(r.source, "PowerPoint.Application");
    }
    // The office answers the next call.
    EXPECT_EQ(Must(app.Get("Version")).Text(), "16.0");
  }
  // Opening created nothing beside the decks (no lock files).
  for (const auto& entry : fs::directory_iterator(w))
    EXPECT_EQ(entry.path().filename().string().rfind(".~lock", 0), std::string::npos) << entry.path();

  // Slide indexes outside 1..Count, and export failures.
  TLate deck = Must(presentations.Call("Open", OpenArgs(good.string()))).Object();
  TLate slides = Must(deck.Get("Slides")).Object();
  // 0 and -1 lie below the range and 9 is one past the last of the 8 slides; each message must
  // show the index and the range "1 to 8".
  for (int index : {0, -1, 9}) {
    std::vector<VariantPtr> a;
    a.push_back(Arg(index));
    TCallResult r = slides.Call("Item", std::move(a));
    EXPECT_EQ(r.hr, kBadIndex) << index << ": " << r.Describe();
    EXPECT_NE(r.description.find(std::to_string(index)), std::string::npos) << r.Describe();
    EXPECT_NE(r.description.find("1 to 8"), std::string::npos) << r.Describe();
  }
  std::vector<VariantPtr> first;
  first.push_back(Arg(1));
  TLate slide = Must(slides.Call("Item", std::move(first))).Object();
  // Every export goes through slide 1 and passes the target file, then the filter name.
  auto Export = [&](const std::string& file, const std::string& filter) {
    std::vector<VariantPtr> a;
    a.push_back(Arg(file));
    a.push_back(Arg(filter));
    return slide.Call("Export", std::move(a));
  };
  // PNG is not a filter; the failure lists the three that are, and no file is written.
  TCallResult unknown = Export((w / "x.png").string(), "PNG");
  EXPECT_FALSE(unknown.Ok());
  for (const char* name : {"EMF", "WMF", "GIF"})
    EXPECT_NE(unknown.description.find(name), std::string::npos) << unknown.Describe();
  EXPECT_FALSE(fs::exists(w / "x.png"));
  // A relative target fails the same way a relative deck name does.
  TCallResult relative = Export("slide.emf", "EMF");
  EXPECT_NE(relative.description.find("not absolute"), std::string::npos) << relative.Describe();

  // A target the office cannot write: the failure names it, and no empty
  // file stays behind.
  fs::create_directories(w / "locked");
  // Read and search but no write, so creating a file inside fails for anyone but root.
  fs::permissions(w / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  if (!root) {
    TCallResult r = Export((w / "locked" / "slide.emf").string(), "EMF");
    EXPECT_FALSE(r.Ok());
    EXPECT_NE(r.description.find((w / "locked" / "slide.emf").string()), std::string::npos) << r.Describe();
    // The failed export must not leave an empty file behind.
    EXPECT_FALSE(fs::exists(w / "locked" / "slide.emf"));
  }
  // Gives the owner full rights on the folder again.
  fs::permissions(w / "locked", fs::perms::owner_all);
  // Missing folders are created, existing files overwritten.
  Write(w / "old.emf", "old");
  // Filter names are taken in any letter case; the three-byte "old" file must be replaced by a
  // picture of more than 100 bytes.
  Must(Export((w / "old.emf").string(), "emf"));
  EXPECT_GT(fs::file_size(w / "old.emf"), 100u);
  // Neither "new" nor "deeper" exists yet, so the export has to create both.
  Must(Export((w / "new" / "deeper" / "slide.gif").string(), "gif"));
  EXPECT_TRUE(fs::exists(w / "new" / "deeper" / "slide.gif"));
  // Restores the rights taken from the unreadable copy.
  fs::permissions(w / "unreadable.pptx", fs::perms::owner_all);
}

}  // namespace
