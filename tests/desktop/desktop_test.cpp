// The desktop helpers on a private desktop: what xdg-open hands to the
// default application, what the file manager is asked to show, and the Qt
// boxes behind the prompts.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <thread>

#include "../webpage/webpage_test_support.h"
#include "desktop_session.h"
#include "wizard/desktop/desktop_open.h"
#include "wizard/desktop/qt_prompts.h"
#include "wizard/webpage/page_text.h"

namespace sw::wizard {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// The MIME types the recording application is made the default for before each test. Removing both
// flash entries, as the no-movie-application test does, leaves the desktop without a movie
// application.
constexpr const char* kAllTypes[] = {"text/html", "x-scheme-handler/http", "application/vnd.adobe.flash.movie",
                                     "application/x-shockwave-flash", "inode/directory"};

// Each test starts with the recording application as the default for every type in kAllTypes and
// with nothing recorded yet. It gets a fresh temporary folder holding a movie and a page whose
// names contain a space, '&' and '#', so that quoting and percent-encoding are exercised.
class Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    // Restores the full set of defaults, because a test may narrow it and the session outlives
    // every test.
    TDesktopSession::Get().SetDefaults({std::begin(kAllTypes), std::end(kAllTypes)});
    // Deletes the session folder's "opened" file left by earlier tests, so Opened and WaitOpened
    // see only this test's arguments.
    fs::remove(TDesktopSession::Get().Folder() / "opened");
    // The space here and the '&' and '#' below become "%20", "%26" and "%23" in the page test's
    // expected URL.
    folder = temp / "My Slides";
    movie = folder / "Q&A #2.swf";
    // A movie's header as `file` knows it (an uncompressed SWF 8 header).
    static constexpr char kHeader[] =
        "FWS\x08\x19\x00\x00\x00\x78\x00\x05\x5f\x00\x00\x0f\xa0\x00\x00\x0c\x01\x00\x40\x00\x00\x00";
    // sizeof counts the literal's terminating NUL, hence the -1. The (pointer, length) constructor
    // keeps the embedded zero bytes, which a plain C-string constructor would cut off at the first
    // \x00.
    WriteFile(movie, std::string(kHeader, sizeof kHeader - 1));
    // Same stem as the movie, so the page test can fetch both through the page server under one
    // prefix.
    WriteFile(folder / "Q&A #2.html", "<!DOCTYPE html>the page");
  }
  TTempFolder temp;
  fs::path folder, movie;
};

TEST_F(Desktop, MovieGoesToTheDesktopsMovieApplicationAsIs) {
  TRecordingPrompts prompts;
  EXPECT_TRUE(HasMovieApplication());
  EXPECT_TRUE(OpenMovie(movie.string(), prompts));
  EXPECT_TRUE(prompts.asked.empty());
  // WaitOpened rather than Opened, because xdg-open starts the recorder as a separate process. The
  // path must arrive byte for byte as given, '&' and '#' included.
  EXPECT_EQ(TDesktopSession::Get().WaitOpened(1), std::vector<std::string>{movie.string()});
}

TEST_F(Desktop, WithoutAMovieApplicationTheUserIsToldInsteadOfNothingHappening) {
  // Both flash types are left out, so no application claims .swf files.
  TDesktopSession::Get().SetDefaults({"text/html", "x-scheme-handler/http", "inode/directory"});
  EXPECT_FALSE(HasMovieApplication());
  TRecordingPrompts prompts;
  EXPECT_FALSE(OpenMovie(movie.string(), prompts));
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].text, kNoMovieApplicationText);
  // The message must name the menu command in double quotes.
  EXPECT_NE(prompts.asked[0].text.find("\"Generate HTML page with movie\""), std::string::npos);
  EXPECT_EQ(prompts.asked[0].icon, TMessageIcon::Warning);
  // Nothing is expected to be opened, so the record is read at once instead of waiting.
  EXPECT_TRUE(TDesktopSession::Get().Opened().empty());
}

TEST_F(Desktop, PageIsOpenedAtItsAddressOnThePageServer) {
  ASSERT_TRUE(OpenWebPage((folder / "Q&A #2.html").string(), 120));
  const std::vector<std::string> opened = TDesktopSession::Get().WaitOpened(1);
  ASSERT_EQ(opened.size(), 1u);
  const std::string& url = opened[0];
  // http://127.0.0.1:PORT/PREFIX/NAME with the name percent-encoded.
  ASSERT_TRUE(url.starts_with("http://127.0.0.1:")) << url;
  ASSERT_TRUE(url.ends_with("/Q%26A%20%232.html")) << url;
  const size_t slash = url.find('/', 17);
  const int port = std::stoi(url.substr(17, slash - 17));
  const std::string path = url.substr(slash);
  // The path is one slash, a 32-character prefix, then the 18-character encoded name, e.g. 1 + 32
  // + 18 = 51 characters.
  EXPECT_EQ(path.size(), 1 + 32 + std::string("/Q%26A%20%232.html").size()) << path;
  const THttpReply page = HttpGet(static_cast<uint16_t>(port), path);
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.body, "<!DOCTYPE html>the page");
  // substr(0, 33) keeps the slash and the prefix. The movie beside the page is served under the
  // same prefix with its bytes unchanged.
  EXPECT_EQ(HttpGet(static_cast<uint16_t>(port), path.substr(0, 33) + "/Q%26A%20%232.swf").body, ReadFile(movie));
}

// A stand-in file manager on the private bus, for one test.
class FileManager {
 public:
  explicit FileManager(const fs::path& record) : record_(record) {
    pid_ = fork();
    if (pid_ == 0) {
      const std::string script = SW_SOURCE_DIR "/tests/desktop/file_manager_standin.py";
      execl("/usr/bin/python3", "python3", script.c_str(), record.c_str(), static_cast<char*>(nullptr));
      // Reached only if execl failed. _exit skips atexit handlers and static destructors, so the
      // child does not run the parent's test teardown.
      _exit(127);
    }
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    for (int i = 0; i < 600 && !bus->isServiceRegistered(QStringLiteral("org.freedesktop.FileManager1")); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ~FileManager() { StopProcess(pid_); }
  // URI, scheme, host and decoded path of each URI shown.
  std::vector<std::string> Shown() const {
    std::vector<std::string> fields;
    if (!fs::exists(record_)) return fields;
    const std::string text = ReadFile(record_);
    // The record is a run of NUL-terminated fields; any text after the last NUL is not returned.
    for (size_t at = 0, end; (end = text.find('\0', at)) != std::string::npos; at = end + 1) {
      fields.push_back(text.substr(at, end - at));
    }
    return fields;
  }

 private:
  fs::path record_;
  pid_t pid_ = -1;
};

TEST_F(Desktop, FileManagerIsAskedToShowTheFileByAUriThatDecodesToItsPath) {
  FileManager manager(temp / "shown");
  ASSERT_TRUE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
      QStringLiteral("org.freedesktop.FileManager1")));
  ShowInExplorer(movie.string());
  const std::vector<std::string> shown = manager.Shown();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0], FileUri(movie.string()));
  EXPECT_EQ(shown[1], "file");
  // The host field is empty, as in a file URI with an empty authority.
  EXPECT_EQ(shown[2], "");
  // The decoded path equals the original, so the space, '&' and '#' survive the URI round trip.
  EXPECT_EQ(shown[3], movie.string());
  // With a file manager on the bus, nothing goes through xdg-open.
  EXPECT_TRUE(TDesktopSession::Get().Opened().empty());
}

TEST_F(Desktop, WithoutAFileManagerTheFolderIsOpened) {
  // No FileManager object exists here, so the bus has no file manager and the containing folder
  // goes to the inode/directory default instead.
  ShowInExplorer(movie.string());
  EXPECT_EQ(TDesktopSession::Get().WaitOpened(1), std::vector<std::string>{folder.string()});
}

TEST_F(Desktop, MissingFileIsNotShown) {
  FileManager manager(temp / "shown");
  // A path that does not exist reaches neither the file manager nor xdg-open.
  ShowInExplorer((folder / "gone.swf").string());
  EXPECT_TRUE(manager.Shown().empty());
  EXPECT_TRUE(TDesktopSession::Get().Opened().empty());
}

// Answers the next message box with the given button, noting what it showed.
struct TBoxSeen {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QList<QMessageBox::StandardButton> buttons;
};
// Queues a zero-delay timer that fires inside the modal loop the caller starts next. If the active
// modal widget is not yet a QMessageBox, it requeues itself, retrying on each turn until one
// appears. seen is captured by reference and must outlive the box.
void AnswerNextBox(QMessageBox::StandardButton answer, TBoxSeen& seen) {
  QTimer::singleShot(0, [answer, &seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return AnswerNextBox(answer, seen);
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    for (QAbstractButton* b : box->buttons()) seen.buttons.push_back(box->standardButton(b));
    // answer must be one of the box's buttons, since QMessageBox::button returns null for a button
    // it lacks. The click ends the box's exec with that answer.
    box->button(answer)->click();
  });
}

// Each AnswerNextBox is queued just before its prompt call, because its timer only fires once that
// call's modal loop runs.
TEST(QtPrompts, QuestionAndMessageShowTheirTextsAndButtons) {
  TQtPrompts prompts;
  TBoxSeen no, yes, error;
  AnswerNextBox(QMessageBox::No, no);
  EXPECT_FALSE(prompts.AskYesNo("File \"/a/b.html\" already exists.\r\nDo you want to overwrite file?",
                                "Enable rewrite file"));
  EXPECT_EQ(no.title, "Enable rewrite file");
  // The prompt's "\r\n" reaches the box as a single "\n".
  EXPECT_EQ(no.text, "File \"/a/b.html\" already exists.\nDo you want to overwrite file?");
  EXPECT_EQ(no.icon, QMessageBox::Warning);
  // A yes/no question shows exactly two buttons; No was the answer here, and Yes must be the
  // other.
  EXPECT_EQ(no.buttons.size(), 2);
  EXPECT_TRUE(no.buttons.contains(QMessageBox::Yes));
  AnswerNextBox(QMessageBox::Yes, yes);
  EXPECT_TRUE(prompts.AskYesNo("<b>Q&A</b>", "Enable rewrite file"));
  // The text is passed on unchanged, markup characters included.
  EXPECT_EQ(yes.text, "<b>Q&A</b>");
  AnswerNextBox(QMessageBox::Ok, error);
  prompts.ShowMessage("HTMLPageTemplate.html not found", "Error", TMessageIcon::Error);
  EXPECT_EQ(error.title, "Error");
  EXPECT_EQ(error.text, "HTMLPageTemplate.html not found");
  // TMessageIcon::Error is shown as QMessageBox::Critical.
  EXPECT_EQ(error.icon, QMessageBox::Critical);
  EXPECT_EQ(error.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
}

}  // namespace
}  // namespace sw::wizard
