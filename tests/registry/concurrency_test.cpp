// Several processes writing one store at once, and a writer killed at random
// moments: no write may be lost and the file must always parse.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry/registry.h"
#include "temp_registry.h"

namespace sw::registry {
namespace {

using testing::TTempDir;

constexpr char kKey[] = "Software\\Quennel\\Slidewright";

// Runs `body` in a child process; its exit status says whether it threw.
template <typename Body>
pid_t Spawn(Body body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int status = 0;
    try {
      body();
    } catch (...) {
      status = 1;
    }
    ::_exit(status);
  }
  return pid;
}

bool ExitedCleanly(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

TEST(RegistryConcurrencyTest,
     ConcurrentWritersFromSeveralProcessesLoseNothing) {
  constexpr int kProcesses = 4;
  constexpr int kWrites = 60;
  TTempDir dir;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    children.push_back(Spawn([&, p] {
      TRegistry reg(dir.File());
      for (int i = 0; i < kWrites; ++i) {
        // One value of its own per write, all in the same key...
        reg.WriteDWord(kKey, "p" + std::to_string(p) + "_" + std::to_string(i),
                       static_cast<uint32_t>(i));
        // ...and a read-modify-write of a value shared by every process.
        reg.Update([](THive& hive) {
          hive.WriteDWord(kKey, "Counter",
                          hive.ReadDWord(kKey, "Counter").value_or(0) + 1);
        });
      }
    }));
    ASSERT_GT(children.back(), 0);
  }
  for (pid_t child : children) EXPECT_TRUE(ExitedCleanly(child));

  THive hive = TRegistry(dir.File()).Snapshot();
  for (int p = 0; p < kProcesses; ++p)
    for (int i = 0; i < kWrites; ++i)
      EXPECT_EQ(hive.ReadDWord(
                    kKey, "p" + std::to_string(p) + "_" + std::to_string(i)),
                static_cast<uint32_t>(i));
  EXPECT_EQ(hive.ReadDWord(kKey, "Counter"), uint32_t{kProcesses * kWrites});
  EXPECT_EQ(hive.ValueNames(kKey).size(),
            std::size_t{kProcesses * kWrites + 1});
}

TEST(RegistryConcurrencyTest, StoresInSeveralThreadsExcludeEachOther) {
  constexpr int kThreads = 4;
  constexpr int kIncrements = 25;
  TTempDir dir;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      TRegistry reg(dir.File());  // each with its own store object
      for (int i = 0; i < kIncrements; ++i)
        reg.Update([](THive& hive) {
          hive.WriteDWord(kKey, "Counter",
                          hive.ReadDWord(kKey, "Counter").value_or(0) + 1);
        });
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(TRegistry(dir.File()).ReadDWord(kKey, "Counter"),
            uint32_t{kThreads * kIncrements});
}

// The text written in round n: its length changes with n, so a torn file
// would show in the size as well as in the contents.
std::string Payload(uint32_t n) {
  return std::string(100 + (n * 37) % 4000, static_cast<char>('a' + n % 26));
}

TEST(RegistryConcurrencyTest,
     AWriterKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
  TTempDir dir;
  TRegistry reg(dir.File());
  reg.WriteDWord(kKey, "Round", 0);
  reg.WriteString(kKey, "Payload", Payload(0));
  std::mt19937 random(20261212);
  for (int round = 0; round < 25; ++round) {
    pid_t child = Spawn([&] {
      TRegistry writer(dir.File());
      for (uint32_t n = 1;; ++n) {
        writer.Update([n](THive& hive) {
          hive.WriteDWord(kKey, "Round", n);
          hive.WriteString(kKey, "Payload", Payload(n));
        });
      }
    });
    ASSERT_GT(child, 0);
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 50000)(random));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    THive hive = reg.Snapshot();  // throws if the file were torn
    std::optional<uint32_t> n = hive.ReadDWord(kKey, "Round");
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(hive.ReadString(kKey, "Payload"), Payload(*n))
        << "round " << round;
    // The dead writer's lock is gone with it: the next write goes through.
    reg.WriteDWord(kKey, "Round", 0);
    reg.WriteString(kKey, "Payload", Payload(0));
  }
}

}  // namespace
}  // namespace sw::registry
