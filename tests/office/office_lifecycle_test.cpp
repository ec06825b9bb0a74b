// One office per user, and what stays behind: attaching through the
// running-object look-up, the office's end after the last release, after
// Quit, after a killed client or server, and after a hung call. Each
// scenario has its own runtime, cache and temporary folders and finds its
// processes by the profile in their command lines.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "office_session.h"

namespace {

namespace fs = std::filesystem;
using namespace swtest;

// Result of GetActive while no office runs, as the first test expects before any Create.
constexpr sw_hresult kUnavailable = static_cast<sw_hresult>(0x800401E3);
// Result of any call through a reference whose office has gone: after Quit, a killed server or a
// hung call.
constexpr sw_hresult kDisconnected = static_cast<sw_hresult>(0x80010108);
// The eight-slide deck that every scenario needing a presentation opens.
const fs::path kDeck = fs::path(SW_SHARED_DIR) / "corpus" / "decks" / "08_timings.odp";

// Opens the deck through the given application with the four-argument Open and returns the
// presentation object.
TLate OpenDeck(const TLate& app) {
  TLate presentations = Must(app.Get("Presentations")).Object();
  std::vector<VariantPtr> a;
  a.push_back(Arg(kDeck.string()));
  a.push_back(Arg(0));
  a.push_back(Arg(0));
  a.push_back(Arg(0));
  return Must(presentations.Call("Open", std::move(a))).Object();
}

// Signal 0 only tests whether the process exists; a child that has ended but has not been reaped
// still counts as alive.
bool Alive(pid_t pid) { return kill(pid, 0) == 0; }

TEST(OfficeLifecycle, ClientsAttachToOneOfficeThatEndsAfterTheLastRelease) {
  TOfficeSession session;
  // The look-up alone must not start an office, as the next line checks.
  EXPECT_EQ(TLate::GetActive("PowerPoint.Application").hr, kUnavailable);
  EXPECT_TRUE(session.OfficeProcesses().empty()) << "the look-up started an office";

  TLate a = Must(TLate::Create("PowerPoint.Application")).Object();
  ASSERT_TRUE(a);
  session.NoteOffice();
  std::vector<pid_t> office = session.OfficeProcesses();
  ASSERT_EQ(office.size(), 1u);

  // GetActive attaches to the office that a's creation started.
  TLate b = Must(TLate::GetActive("PowerPoint.Application")).Object();
  ASSERT_TRUE(b);
  // The variable is set only around c's creation, so a reads "16.0" and c reads "9.0" from the
  // same single office.
  setenv("SLIDEWRIGHT_OFFICE_VERSION", "9.0", 1);
  TLate c = Must(TLate::Create("PowerPoint.Application")).Object();
  unsetenv("SLIDEWRIGHT_OFFICE_VERSION");
  EXPECT_EQ(session.OfficeProcesses(), office) << "a second office started";
  // Each client reads its own version setting from the one office.
  EXPECT_EQ(Must(a.Get("Version")).Text(), "16.0");
  EXPECT_EQ(Must(c.Get("Version")).Text(), "9.0");

  // The deck is opened through b, and it outlives a and c; the office must stay while b, deck or
  // slides still hold it.
  TLate deck = OpenDeck(b);
  a.Reset();
  c.Reset();
  EXPECT_EQ(session.OfficeProcesses(), office);
  TLate slides = Must(deck.Get("Slides")).Object();
  EXPECT_EQ(Must(slides.Get("Count")).Integer(), 8);
  deck.Reset();
  slides.Reset();
  EXPECT_EQ(Must(b.Get("Version")).Text(), "16.0");
  b.Reset();
  // The office may end only after the last of b, deck and slides has been released.
  ASSERT_TRUE(session.WaitForInstanceEnd());
  EXPECT_EQ(session.Leftovers(), std::vector<std::string>{});
}

TEST(OfficeLifecycle, QuitEndsTheOfficeForEveryClientAndSparesTheUsersOwn) {
  TOfficeSession session;
  // The user's own LibreOffice: its own profile, a document open, started
  // by the launcher as users start it (the launcher stays while the office
  // runs).
  fs::path user_profile = session.Root() / "user-profile";
  fs::copy_file(kDeck, session.Work() / "user.odp");
  fs::create_directories(session.Root() / "user-tmp");
  // The child becomes the user's launcher, with its own profile, a pipe name built from its own
  // pid and TMPDIR inside the session root; its processes are found later by the profile path.
  pid_t user_office = fork();
  if (user_office == 0) {
    std::string profile = "-env:UserInstallation=file://" + user_profile.string();
    std::string doc = (session.Work() / "user.odp").string();
    std::string accept = "--accept=pipe,name=sw_user_" + std::to_string(getpid()) + ";urp;";
    std::string tmp = "TMPDIR=" + (session.Root() / "user-tmp").string();
    // putenv keeps the pointer itself, and tmp lives until execl replaces the process.
    putenv(tmp.data());
    execl("/usr/lib/libreoffice/program/soffice", "soffice", "--headless", "--norestore",
          profile.c_str(), accept.c_str(), doc.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl fails.
    _exit(127);
  }
  ASSERT_GT(user_office, 0);

  TLate a = Must(TLate::Create("PowerPoint.Application")).Object();
  ASSERT_TRUE(a);
  session.NoteOffice();
  TLate b = Must(TLate::GetActive("PowerPoint.Application")).Object();
  ASSERT_TRUE(b);
  TLate deck = OpenDeck(b);
  // Quit through a ends the office even though b and deck still hold references to it.
  Must(a.Call("Quit"));
  // The office is gone when Quit returns.
  EXPECT_TRUE(session.OfficeProcesses().empty());
  // Every remaining reference, b's, deck's and a's own, must now fail as disconnected.
  TCallResult later = b.Get("Version");
  EXPECT_EQ(later.hr, kDisconnected) << later.Describe();
  EXPECT_EQ(deck.Get("Slides").hr, kDisconnected);
  EXPECT_EQ(a.Get("Version").hr, kDisconnected);
  a.Reset();
  b.Reset();
  deck.Reset();
  ASSERT_TRUE(session.WaitForInstanceEnd());
  EXPECT_EQ(session.Leftovers(), std::vector<std::string>{});

  // The next creation starts a fresh office.
  TLate fresh = Must(TLate::Create("PowerPoint.Application")).Object();
  ASSERT_TRUE(fresh);
  EXPECT_EQ(Must(fresh.Get("Version")).Text(), "16.0");
  fresh.Reset();
  ASSERT_TRUE(session.WaitForInstanceEnd());

  // With WNOHANG, waitpid returns 0 while the child runs; any other value means the user's
  // launcher has ended.
  int status = 0;
  EXPECT_EQ(waitpid(user_office, &status, WNOHANG), 0) << "the user's office ended: " << status;
  EXPECT_TRUE(Alive(user_office));
  // Reads the command line of every /proc entry and keeps the pids whose line holds both
  // soffice.bin and the user profile path; entries without a readable cmdline give an empty line
  // and match nothing.
  auto user_processes = [&] {
    std::vector<pid_t> out;
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::ifstream in(entry.path() / "cmdline", std::ios::binary);
      std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (line.find("soffice.bin") != std::string::npos && line.find(user_profile.string()) != std::string::npos)
        out.push_back(static_cast<pid_t>(std::stol(entry.path().filename().string())));
    }
    return out;
  };
  EXPECT_EQ(user_processes().size(), 1u) << "the user's soffice.bin";
  // Cleanup: kills the user's office and its launcher, then reaps the launcher.
  for (pid_t pid : user_processes()) kill(pid, SIGKILL);
  kill(user_office, SIGKILL);
  waitpid(user_office, &status, 0);
}

TEST(OfficeLifecycle, AKilledClientEndsTheOffice) {
  TOfficeSession session;
  // The child writes one byte: 'y' once its deck opened, 'n' if it did not.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t client = fork();
  if (client == 0) {
    close(ready[0]);
    TLate app(nullptr);
    {
      TCallResult r = TLate::Create("PowerPoint.Application");
      // Exit codes 2 and 3 mark a failed Create and a failed write; in both cases the parent reads
      // no byte and its read assertion fails.
      if (!r.Ok()) _exit(2);
      app = r.Object();
    }
    TLate deck = OpenDeck(app);
    char ok = deck ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(3);
    // The child keeps its references and waits until it is killed.
    pause();
    _exit(0);
  }
  // Closing the parent's write end lets read see end of file if the child exits without writing.
  close(ready[1]);
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  close(ready[0]);
  EXPECT_EQ(answer, 'y');
  session.NoteOffice();
  EXPECT_EQ(session.OfficeProcesses().size(), 1u);
  // SIGKILL gives the client no chance to release anything, yet the office must still end.
  kill(client, SIGKILL);
  int status = 0;
  waitpid(client, &status, 0);
  ASSERT_TRUE(session.WaitForInstanceEnd());
  EXPECT_EQ(session.Leftovers(), std::vector<std::string>{});
}

TEST(OfficeLifecycle, AKilledServerTakesItsOfficeAlongAndTheNextStartCleansUp) {
  TOfficeSession session;
  TLate a = Must(TLate::Create("PowerPoint.Application")).Object();
  ASSERT_TRUE(a);
  session.NoteOffice();
  // Exactly one server process is expected behind the single office.
  std::vector<pid_t> servers = session.ServerProcesses();
  ASSERT_EQ(servers.size(), 1u);
  kill(servers[0], SIGKILL);
  // The office dies with its server (a parent-death signal).
  EXPECT_TRUE(session.WaitForInstanceEnd());
  TCallResult later = a.Get("Version");
  EXPECT_EQ(later.hr, kDisconnected) << later.Describe();
  a.Reset();
  // Reports any office process that is still listed after the wait.
  for (pid_t pid : session.OfficeProcesses()) ADD_FAILURE() << "office " << pid << " outlived its server";

  // The next start removes what the killed one left behind.
  TLate b = Must(TLate::Create("PowerPoint.Application")).Object();
  ASSERT_TRUE(b);
  session.NoteOffice();
  EXPECT_EQ(Must(b.Get("Version")).Text(), "16.0");
  b.Reset();
  ASSERT_TRUE(session.WaitForInstanceEnd());
  EXPECT_EQ(session.Leftovers(), std::vector<std::string>{});
}

TEST(OfficeLifecycle, AHungCallEndsTheOfficeWithAClearMessage) {
  TOfficeSession session;
  // Applies only to a's creation: a 2000 ms limit for each call.
  setenv("SLIDEWRIGHT_OFFICE_TIMEOUT_MS", "2000", 1);
  TLate a = Must(TLate::Create("PowerPoint.Application")).Object();
  unsetenv("SLIDEWRIGHT_OFFICE_TIMEOUT_MS");
  ASSERT_TRUE(a);
  session.NoteOffice();
  std::vector<pid_t> office = session.OfficeProcesses();
  ASSERT_EQ(office.size(), 1u);
  // SIGSTOP freezes the office without ending it, so the Open below can only end by running out of
  // time.
  kill(office[0], SIGSTOP);  // an office that never answers
  TLate presentations = Must(a.Get("Presentations")).Object();
  std::vector<VariantPtr> args;
  args.push_back(Arg(kDeck.string()));
  // The failure must say the call did not finish and must name the deck it was opening.
  TCallResult r = presentations.Call("Open", std::move(args));
  EXPECT_FALSE(r.Ok());
  EXPECT_NE(r.description.find("did not finish"), std::string::npos) << r.Describe();
  EXPECT_NE(r.description.find(kDeck.string()), std::string::npos) << r.Describe();
  // The timed-out call ends the office, so a is disconnected too.
  EXPECT_EQ(a.Get("Version").hr, kDisconnected);
  a.Reset();
  presentations.Reset();
  ASSERT_TRUE(session.WaitForInstanceEnd());
  EXPECT_EQ(session.Leftovers(), std::vector<std::string>{});
}

}  // namespace
