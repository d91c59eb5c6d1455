// Saves onto a small file system of its own (Linux: a tmpfs mounted in a
// private view of the mounts), which never lose the old design.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "slot_files.h"
#include "support/case_name.h"

namespace {
struct TMountCase {
  const char *name;
  const char *size; // of the file system: 3 MB hold one slot file only
  bool readOnly;    // remounted read-only once the old design is in
  bool otherUser;   // the save runs as a user who may not write the old file
};
using drayvane_test::PrintTo;
class SavesOnASmallDisk : public SlotFiles, public ::testing::WithParamInterface<TMountCase> {};

constexpr uid_t kOtherUser = 65534;

// How the child ended when it could not try the save at all.
enum TCannot { kNoMount = 77, kNoOtherUser = 78 };

bool writeText(const std::string &path, const std::string &text) {
  const int fd = open(path.c_str(), O_WRONLY);
  if (fd < 0)
    return false;
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return written;
}

// The child's user namespace gets its ids: this user as its root, and the
// other user too where this process may map it (root without the right to
// mount, as in most containers). True when the other user is mapped.
bool mapIds(pid_t child, bool &otherMapped) {
  const std::string proc = "/proc/" + std::to_string(child);
  const std::string uid = std::to_string(geteuid()), gid = std::to_string(getegid());
  const std::string other = std::to_string(kOtherUser);
  otherMapped = geteuid() != kOtherUser &&
                writeText(proc + "/uid_map", "0 " + uid + " 1\n" + other + " " + other + " 1\n") &&
                writeText(proc + "/gid_map", "0 " + gid + " 1\n" + other + " " + other + " 1\n");
  if (otherMapped)
    return true;
  return writeText(proc + "/uid_map", "0 " + uid + " 1\n") &&
         writeText(proc + "/setgroups", "deny") &&
         writeText(proc + "/gid_map", "0 " + gid + " 1\n");
}

// A skip where the mount cannot be tried, a failure under CI: there the
// test must run.
void cannot(const std::string &why) {
  const char *ci = std::getenv("CI");
  if (ci != nullptr && std::string(ci) == "true")
    FAIL() << "cannot run here (CI=true makes this a failure): " << why;
  else
    GTEST_SKIP() << why;
}
} // namespace

TEST_P(SavesOnASmallDisk, KeepTheOldDesign) {
  // A small file system of its own, mounted in a child's private view of the
  // mounts: with the right to mount, or else as root of a user namespace of
  // its own. The injected failures elsewhere stand in where neither works.
  const TBytes old = handMadeFile(0, 25, 11);
  markTheGrids();
  std::fflush(nullptr);
  int toParent[2], toChild[2];
  ASSERT_EQ(pipe(toParent), 0);
  ASSERT_EQ(pipe(toChild), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(toParent[0]);
    close(toChild[1]);
    bool otherMapped = true;
    char answer = 0;
    if (unshare(CLONE_NEWNS) != 0) {
      // Ask the parent for ids in a namespace of our own, and wait for them.
      if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || write(toParent[1], "u", 1) != 1 ||
          read(toChild[0], &answer, 1) != 1 || answer == '0')
        _exit(kNoMount);
      otherMapped = answer == '2';
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", art.c_str(), "tmpfs", 0, GetParam().size) != 0)
      _exit(kNoMount);
    writeFile(art / "saved1.sdx", old);
    if (GetParam().readOnly &&
        mount(nullptr, art.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
      _exit(kNoMount);
    if (GetParam().otherUser &&
        (!otherMapped || chmod(art.c_str(), 0777) != 0 || chmod(folder.c_str(), 0755) != 0 ||
         setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0))
      _exit(kNoOtherUser);
    saveDesign(1);
    const bool kept = readFile(art / "saved1.sdx") == old;
    const bool alone = FolderListing(art) == std::vector<std::string>{"saved1.sdx"};
    _exit(kept && alone ? 0 : 1);
  }
  close(toParent[1]);
  close(toChild[0]);
  char request = 0;
  if (read(toParent[0], &request, 1) == 1) {
    bool otherMapped = false;
    const bool mapped = mapIds(pid, otherMapped);
    const char answer = !mapped ? '0' : (otherMapped ? '2' : '1');
    EXPECT_EQ(write(toChild[1], &answer, 1), 1);
  }
  close(toParent[0]);
  close(toChild[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the save ended the program";
  if (WEXITSTATUS(status) == kNoMount)
    return cannot("no small file system can be mounted here, not even in a user namespace");
  if (WEXITSTATUS(status) == kNoOtherUser)
    return cannot("no other user to save as: a user namespace maps only this one");
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the old file changed or a temporary file stayed";
}

INSTANTIATE_TEST_SUITE_P(Disks, SavesOnASmallDisk,
                         ::testing::Values(TMountCase{"Full", "size=3m", false, false},
                                           TMountCase{"ReadOnly", "size=8m", true, false},
                                           TMountCase{"AnotherUsersFile", "size=8m", false, true}),
                         [](const ::testing::TestParamInfo<TMountCase> &info) {
                           return info.param.name;
                         });
