// Linux's replacing of slot files when more than one copy of the game saves,
// and names of left-behind files that are not plain files.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platform.h"
#include "support/case_name.h"
#include "support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {
using drayvane_test::PrintTo;
using TBytes = std::vector<unsigned char>;

TBytes readFile(const fs::path &name) {
  std::ifstream in(name, std::ios::binary);
  return TBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One save through the replacing stream; false when it raised the write error.
bool save(const TBytes &bytes) {
  const int out = OpenForReplacing(u"slot.sdx");
  if (out == 0)
    return false;
  bool saved = true;
  try {
    WriteBytes(out, bytes.data(), bytes.size());
    Flush(out);
    Commit(out);
  } catch (const TStreamWriteException &) {
    saved = false;
  }
  Close(out);
  return saved;
}

// A child's end: its exit status, or the signal that ended it.
std::string howItEnded(int status) {
  if (WIFEXITED(status))
    return "status " + std::to_string(WEXITSTATUS(status));
  return WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status)) : "?";
}

// Any file of a slot file's length is whole.
const TWholeFile kAnyWholeFile{2400012, 0, [](const unsigned char *) { return true; }};

class ReplacingOnLinux : public ::testing::Test {
protected:
  TScratchFolder scratch{"posix"};
  const fs::path &folder = scratch.path;
};
} // namespace

TEST_F(ReplacingOnLinux, TwoCopiesSavingOneSlotAtOnceNeverLoseASave) {
  // Each copy saves its own design again and again; each one's cleanup meets
  // the other's temporary files. Every save lands, and the slot is always one
  // whole design.
  constexpr int kRounds = 400;
  constexpr std::size_t kBytes = 4096;
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::fflush(nullptr);
  pid_t copies[2];
  for (int copy = 0; copy < 2; ++copy) {
    copies[copy] = fork();
    ASSERT_GE(copies[copy], 0);
    if (copies[copy] == 0) {
      alarm(60); // a hang fails the test rather than stopping it
      close(start[1]);
      char go;
      if (read(start[0], &go, 1) != 0)
        _exit(9);
      const TBytes mine(kBytes, copy == 0 ? 'A' : 'B');
      for (int round = 0; round < kRounds; ++round) {
        if (!save(mine))
          _exit(1);
        const TBytes slot = readFile("slot.sdx");
        if (slot != TBytes(kBytes, 'A') && slot != TBytes(kBytes, 'B'))
          _exit(2);
      }
      _exit(0);
    }
  }
  close(start[0]);
  close(start[1]); // both copies start now
  for (pid_t copy : copies) {
    int status = 0;
    waitpid(copy, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << howItEnded(status) << " (1: a save failed, 2: the slot was not one whole design)";
  }
  EXPECT_EQ(FolderListing(folder), std::vector<std::string>{"slot.sdx"}) << "no file left behind";
}

namespace {
struct TOddEntryCase {
  const char *name;
  void (*make)(const char *name); // what lies under a left-behind file's name
};
class OddEntriesNamedLikeALeftover : public ReplacingOnLinux,
                                     public ::testing::WithParamInterface<TOddEntryCase> {};
} // namespace

TEST_P(OddEntriesNamedLikeALeftover, BlockNoSaveOrLoadAndStay) {
  const char *odd = "slot.sdx.4242-7.tmp";
  std::ofstream("whole.sdx", std::ios::binary) << std::string(2400012, '\0');
  GetParam().make(odd);
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(10); // a save or load that blocks ends here
    // A load of the missing slot looks for a left-behind design; a save
    // cleans up left-behind files.
    if (OpenForReadingRecovering(u"slot.sdx", kAnyWholeFile) != 0)
      _exit(1);
    if (!save({1, 2, 3, 4}))
      _exit(2);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << howItEnded(status) << " (signal 14: blocked; 1: taken as the slot; 2: the save failed)";
  EXPECT_EQ(readFile("slot.sdx"), (TBytes{1, 2, 3, 4}));
  struct stat info {};
  EXPECT_EQ(lstat(odd, &info), 0) << "only plain files are removed";
}

INSTANTIATE_TEST_SUITE_P(
    Entries, OddEntriesNamedLikeALeftover,
    ::testing::Values(TOddEntryCase{"Fifo", [](const char *name) { mkfifo(name, 0666); }},
                      TOddEntryCase{"LinkToAWholeDesign",
                                    [](const char *name) { symlink("whole.sdx", name); }},
                      TOddEntryCase{"Folder", [](const char *name) { mkdir(name, 0755); }}),
    [](const ::testing::TestParamInfo<TOddEntryCase> &info) { return info.param.name; });
