// Writing the web page of a movie: the template's placeholders, the
// questions and messages, the bytes written, and Ruffle's files beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "webpage_test_support.h"
#include "wizard/webpage/html_page.h"
#include "wizard/webpage/ruffle_files.h"
#include "wizard/webpage/web_page_error.h"

namespace sw::wizard {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// A data folder with a small template and stand-ins for Ruffle's files,
// among them files that are not Ruffle's runtime (source maps, package files).
class WebPage : public ::testing::Test {
 protected:
  // SetUp fills the data folder with the template and a ruffle subfolder, and makes the movies
  // folder where movies and their pages go. The template mixes LF, CR LF and a lone CR line end
  // and repeats <%SWFFileName%>, <%SWFWidth%> and <%HTMLPageTitle%>. The first test therefore
  // shows every line end becoming CR LF and every occurrence being filled, while the lower-case
  // <%swfwidth%> is left as written, so placeholder names match with case.
  void SetUp() override {
    data = temp / "data";
    movies = temp / "movies";
    fs::create_directories(movies);
    WriteFile(data / "HTMLPageTemplate.html",
              "<title><%HTMLPageTitle%></title>\n"
              "<object data=\"<%SWFFileName%>\" width=\"<%SWFWidth%>\" height=\"<%SWFHeight%>\">\r\n"
              "<a href=\"<%SWFFileName%>\"><%HTMLPageTitle%></a> <%swfwidth%>\r"
              "<%SWFWidth%>x<%SWFHeight%>x<%SWFWidth%>\n");
    // These are seven runtime files that IsRuffleRuntimeFile accepts. Each file's content names
    // the file, so each copy can be compared byte for byte with its source.
    for (const char* name : {"ruffle.js", "core.ruffle.0123abcd.js", "core.ruffle.4567ef.js", "aa11.wasm",
                             "bb22.wasm", "LICENSE_MIT", "LICENSE_APACHE"}) {
      WriteFile(data / "ruffle" / name, std::string("content of ") + name);
    }
    // ruffle.js.map and package.json sit beside the runtime files, and the copy test expects
    // neither of them in the movie folder.
    WriteFile(data / "ruffle" / "ruffle.js.map", "map");
    WriteFile(data / "ruffle" / "package.json", "{}");
  }

  // Writes a file whose whole content is FWS into the movies folder and returns its path.
  // WriteHTMLPage is given this path and puts the page beside it.
  std::string Movie(const std::string& name) {
    const fs::path path = movies / name;
    WriteFile(path, "FWS");
    return path.string();
  }

  TTempFolder temp;
  // Both folders lie under temp. SetUp sets them, and one test calls SetUp a second time to
  // rebuild the data folder.
  fs::path data, movies;
};

// The title is HTML-escaped (& becomes &amp;), while the data and href attributes are
// percent-encoded (& becomes %26, a space %20, # %23). When no page exists yet, no prompt is
// shown.
TEST_F(WebPage, FillsEachPlaceholderEscapedWithCrLfLines) {
  TRecordingPrompts prompts;
  ASSERT_TRUE(WriteHTMLPage(Movie("Q&A #2.swf"), 640, 480, prompts, data.string()));
  EXPECT_TRUE(prompts.asked.empty());
  EXPECT_EQ(ReadFile(movies / "Q&A #2.html"),
            "<title>Q&amp;A #2.swf</title>\r\n"
            "<object data=\"Q%26A%20%232.swf\" width=\"640\" height=\"480\">\r\n"
            "<a href=\"Q%26A%20%232.swf\">Q&amp;A #2.swf</a> <%swfwidth%>\r\n"
            "640x480x640\r\n");
}

TEST_F(WebPage, PageBytesAreUtf8WithCrLfAndNoPlaceholderForEveryName) {
  // The names cover spaces, a percent sign, quotes and an apostrophe, non-ASCII UTF-8, markup, an
  // embedded newline, a byte that is not valid UTF-8, and no extension at all. Each one is written
  // with width 1 and height 2.
  const char* names[] = {"plain.swf", "My Deck.swf", "100%.swf", "say \"hi\" it's.swf",
                         "\xC3\x9C" "bersicht \xE2\x80\x93 2024.swf", "<img src=x onerror=alert(1)>.swf", "two\nlines.swf",
                         "not utf8 \xE9.swf", "movie"};
  for (const std::string name : names) {
    TRecordingPrompts prompts;
    const std::string movie = Movie(name);
    ASSERT_TRUE(WriteHTMLPage(movie, 1, 2, prompts, data.string())) << name;
    // HTMLPagePath gives the page's location, so the check holds however the name itself was
    // encoded inside the page.
    const std::string page = ReadFile(HTMLPagePath(movie));
    EXPECT_EQ(page.find("<%HTMLPageTitle%>"), std::string::npos) << name;
    EXPECT_EQ(page.find("<%SWFFileName%>"), std::string::npos) << name;
    EXPECT_EQ(page.find("<%SWFWidth%>"), std::string::npos) << name;
    EXPECT_EQ(page.find("<%SWFHeight%>"), std::string::npos) << name;
    // Every line ends with CR LF: no CR or LF stands alone.
    for (size_t i = 0; i < page.size(); ++i) {
      // A CR must be followed by LF, and any LF must follow a CR. Together these rule out the
      // template's lone CR and the newline inside a name.
      if (page[i] == '\r') {
        EXPECT_TRUE(i + 1 < page.size() && page[i + 1] == '\n') << name << " at " << i;
      }
      if (page[i] == '\n') {
        EXPECT_TRUE(i > 0 && page[i - 1] == '\r') << name << " at " << i;
      }
    }
    EXPECT_TRUE(page.ends_with("\r\n"));
    // Well-formed UTF-8 throughout.
    for (size_t i = 0; i < page.size();) {
      const auto c = static_cast<unsigned char>(page[i]);
      // The sequence length comes from the lead byte: below 0x80 it is 1, 110xxxxx gives 2,
      // 1110xxxx gives 3, 11110xxx gives 4, and anything else gives 0, which fails. For example, a
      // lead byte 0xE9 followed by '.' (0x2E) gives length 3, but the next byte fails the
      // continuation check below.
      const size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
      ASSERT_NE(len, 0u) << name << " at " << i;
      ASSERT_LE(i + len, page.size()) << name;
      // Each continuation byte must have the form 10xxxxxx.
      for (size_t k = 1; k < len; ++k) ASSERT_EQ(page[i + k] & 0xC0, 0x80) << name << " at " << i;
      i += len;
    }
    // The markup in a name stays text; no quote of a name ends an attribute.
    EXPECT_EQ(page.find("<img"), std::string::npos) << name;
    // The template holds exactly eight double quotes: the data, width, height and href attributes,
    // two quotes each. A count of 8 means no quote taken from a name reached the page unescaped.
    EXPECT_EQ(std::count(page.begin(), page.end(), '"'), 8) << name;
  }
  // Characters a Western code page lacks stay as they were.
  EXPECT_NE(ReadFile(movies / "\xC3\x9C" "bersicht \xE2\x80\x93 2024.html").find("<title>\xC3\x9C" "bersicht \xE2\x80\x93 2024.swf</title>"),
            std::string::npos);
  // A name with no extension still gets a page, because HTMLPagePath appends .html.
  EXPECT_TRUE(fs::exists(movies / "movie.html"));
}

// Without a template, WriteHTMLPage returns false after one Error message that is not a question.
// Neither the page nor the ruffle folder exists afterwards.
TEST_F(WebPage, MissingTemplateIsReportedAndWritesNothing) {
  fs::remove(data / "HTMLPageTemplate.html");
  TRecordingPrompts prompts;
  EXPECT_FALSE(WriteHTMLPage(Movie("plain.swf"), 640, 480, prompts, data.string()));
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].text, "HTMLPageTemplate.html not found");
  EXPECT_EQ(prompts.asked[0].caption, "Error");
  EXPECT_EQ(prompts.asked[0].icon, TMessageIcon::Error);
  EXPECT_FALSE(prompts.asked[0].question);
  EXPECT_FALSE(fs::exists(movies / "plain.html"));
  EXPECT_FALSE(fs::exists(movies / "ruffle"));
}

TEST_F(WebPage, ExistingPageIsReplacedOnlyAfterYes) {
  const std::string movie = Movie("deck.swf");
  // The old page holds a byte that is not UTF-8 and a lone CR. This shows that a refused overwrite
  // leaves the file exactly as it was.
  const std::string old = "old page\n\xE9 in another code page\r";
  WriteFile(movies / "deck.html", old);
  // TRecordingPrompts(false) answers every question with no, and TRecordingPrompts(true) answers
  // with yes. Each one records what it was asked.
  TRecordingPrompts no(false);
  EXPECT_FALSE(WriteHTMLPage(movie, 640, 480, no, data.string()));
  ASSERT_EQ(no.asked.size(), 1u);
  EXPECT_TRUE(no.asked[0].question);
  EXPECT_EQ(no.asked[0].text,
            "File \"" + (movies / "deck.html").string() + "\" already exists.\r\nDo you want to overwrite file?");
  EXPECT_EQ(no.asked[0].caption, "Enable rewrite file");
  EXPECT_EQ(ReadFile(movies / "deck.html"), old);

  TRecordingPrompts yes(true);
  EXPECT_TRUE(WriteHTMLPage(movie, 640, 480, yes, data.string()));
  EXPECT_EQ(yes.asked.size(), 1u);
  EXPECT_NE(ReadFile(movies / "deck.html"), old);
  EXPECT_TRUE(ReadFile(movies / "deck.html").starts_with("<title>deck.swf</title>\r\n"));
  // No temporary file is left beside the page.
  for (const fs::directory_entry& e : fs::directory_iterator(movies)) {
    EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();
  }
}

// The first page copies exactly the seven runtime files, each with the same bytes as its source.
// The map and package.json are not copied.
TEST_F(WebPage, RuffleRuntimeFilesAreCopiedOnceAndMendedWhenDamaged) {
  TRecordingPrompts prompts;
  ASSERT_TRUE(WriteHTMLPage(Movie("one.swf"), 640, 480, prompts, data.string()));
  std::vector<std::string> copied;
  for (const fs::directory_entry& e : fs::directory_iterator(movies / "ruffle")) {
    copied.push_back(e.path().filename().string());
    EXPECT_EQ(ReadFile(e.path()), ReadFile(data / "ruffle" / e.path().filename()));
  }
  std::sort(copied.begin(), copied.end());
  EXPECT_EQ(copied, (std::vector<std::string>{"LICENSE_APACHE", "LICENSE_MIT", "aa11.wasm", "bb22.wasm",
                                              "core.ruffle.0123abcd.js", "core.ruffle.4567ef.js", "ruffle.js"}));

  // Remember each file's identity and time; a second page rewrites none.
  auto identity = [](const fs::path& p) {
    // The identity is the inode together with the modification time in nanoseconds. A file
    // rewritten in place keeps its inode but changes its time, and a file replaced by another gets
    // a new inode, so either kind of rewrite changes the tuple.
    struct stat st{};
    stat(p.c_str(), &st);
    return std::tuple(st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  };
  std::map<std::string, decltype(identity(fs::path()))> before;
  for (const std::string& name : copied) before[name] = identity(movies / "ruffle" / name);
  // mine.txt has no counterpart in the source folder, so it must survive untouched.
  WriteFile(movies / "ruffle" / "mine.txt", "a file of the user's");
  WriteFile(movies / "ruffle" / "ruffle.js", "damaged");
  const auto damagedIdentity = identity(movies / "ruffle" / "ruffle.js");
  fs::remove(movies / "ruffle" / "aa11.wasm");

  // CopyRuffleFiles returns 2 here. This matches the two files that differ from the source or are
  // missing: the damaged ruffle.js and the removed aa11.wasm.
  EXPECT_EQ(CopyRuffleFiles((data / "ruffle").string(), movies.string()), 2);
  ASSERT_TRUE(WriteHTMLPage(Movie("two.swf"), 640, 480, prompts, data.string()));
  for (const std::string& name : copied) {
    EXPECT_EQ(ReadFile(movies / "ruffle" / name), ReadFile(data / "ruffle" / name)) << name;
    if (name != "ruffle.js" && name != "aa11.wasm") {
      // The five intact files keep their identity through both the direct copy and the second
      // page, so neither call rewrites an unchanged file.
      EXPECT_EQ(identity(movies / "ruffle" / name), before[name]) << name << " was rewritten";
    }
  }
  EXPECT_NE(identity(movies / "ruffle" / "ruffle.js"), damagedIdentity);
  EXPECT_EQ(ReadFile(movies / "ruffle" / "mine.txt"), "a file of the user's");
}

// Both failures throw TWebPageError instead of returning, and no page is left: first when the
// ruffle source folder is gone, then when a plain file stands where the ruffle folder of the movie
// should be.
TEST_F(WebPage, UnwritableFolderOrMissingRuffleIsAnErrorNotSuccess) {
  const std::string movie = Movie("deck.swf");
  fs::remove_all(data / "ruffle");
  TRecordingPrompts prompts;
  EXPECT_THROW(WriteHTMLPage(movie, 640, 480, prompts, data.string()), TWebPageError);
  EXPECT_FALSE(fs::exists(movies / "deck.html"));

  // Calling SetUp again recreates the template and Ruffle's files that the first case removed, so
  // only the blocking file differs.
  SetUp();
  WriteFile(movies / "ruffle", "a file where the folder belongs");
  EXPECT_THROW(WriteHTMLPage(movie, 640, 480, prompts, data.string()), TWebPageError);
  EXPECT_FALSE(fs::exists(movies / "deck.html"));
}

// Only the last extension is replaced, whatever its case. A dot in a folder name is ignored, and a
// name without an extension gets .html appended.
TEST(WebPagePath, ExtensionIsReplaced) {
  EXPECT_EQ(HTMLPagePath("/a/b/deck.swf"), "/a/b/deck.html");
  EXPECT_EQ(HTMLPagePath("/a/b.c/deck.v2.SWF"), "/a/b.c/deck.v2.html");
  EXPECT_EQ(HTMLPagePath("/a/b/deck"), "/a/b/deck.html");
}

// Accepted names are ruffle.js, core.ruffle.<name>.js, <name>.wasm and the two licence files. The
// rejections show that matching covers the whole name and respects case: maps, an empty stem, a
// leading dot, a slash, an empty name and ruffle.JS are all refused.
TEST(RuffleFiles, RuntimeFilesAreKnownByName) {
  for (const char* yes : {"ruffle.js", "core.ruffle.c80159b526e567babaf5.js", "72a20ef1c0b8ceb37720.wasm",
                          "LICENSE_MIT", "LICENSE_APACHE"}) {
    EXPECT_TRUE(IsRuffleRuntimeFile(yes)) << yes;
  }
  for (const char* no : {"ruffle.js.map", "core.ruffle.c80159b526e567babaf5.js.map", "package.json", "README.md",
                         ".wasm", ".x.wasm", "a/b.wasm", "", "ruffle.JS"}) {
    EXPECT_FALSE(IsRuffleRuntimeFile(no)) << no;
  }
}

}  // namespace
}  // namespace sw::wizard
