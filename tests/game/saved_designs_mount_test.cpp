// Saves onto small file systems of their own, mounted in a private view of
// the mounts (Linux): a tmpfs, where saves never lose the old design, and a
// FAT disk image, where a design left under its temporary name is loaded.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/loop.h>
#include <sched.h>
#include <sys/ioctl.h>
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

namespace {
// A blank FAT16 file system of 16 MiB, as a formatting tool lays it out: a
// boot sector, two tables of clusters, an empty root folder.
void formatFat16(const fs::path &image) {
  constexpr std::size_t kSector = 512, kSectors = 32768, kTableSectors = 32;
  TBytes disk(kSector * kSectors);
  auto put16 = [&disk](std::size_t at, unsigned v) {
    disk[at] = static_cast<unsigned char>(v);
    disk[at + 1] = static_cast<unsigned char>(v >> 8);
  };
  const unsigned char jump[] = {0xEB, 0x3C, 0x90};
  std::memcpy(&disk[0], jump, 3);
  std::memcpy(&disk[3], "DRAYVANE", 8);
  put16(11, kSector);
  disk[13] = 4;        // sectors a cluster
  put16(14, 1);        // the boot sector
  disk[16] = 2;        // tables
  put16(17, 512);      // root folder entries
  put16(19, kSectors); // all sectors
  disk[21] = 0xF8;     // a fixed disk
  put16(22, kTableSectors);
  put16(24, 32);
  put16(26, 64);
  disk[36] = 0x80;
  disk[38] = 0x29; // the extended boot record follows
  put16(39, 0x3133);
  std::memcpy(&disk[43], "NO NAME    FAT16   ", 19);
  disk[510] = 0x55;
  disk[511] = 0xAA;
  for (std::size_t table = 0; table < 2; ++table) {
    const std::size_t at = kSector * (1 + table * kTableSectors);
    put16(at, 0xFFF8); // the medium, then the end mark of cluster 1
    put16(at + 2, 0xFFFF);
  }
  writeFile(image, disk);
}

void formatExt2(const fs::path &image) {
  writeFile(image, TBytes(16 << 20));
  const std::string command = "mkfs.ext2 -q -F '" + image.string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0)
    fs::remove(image);
}

// Attaches the image to a free loop device, which lets it go once nothing
// holds it: the open device (-1 with the reason in why) and its name.
int attachLoop(const fs::path &image, std::string &name, std::string &why) {
  const int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
  if (control < 0) {
    why = std::string("no loop devices: ") + std::strerror(errno);
    return -1;
  }
  const int backing = open(image.c_str(), O_RDWR | O_CLOEXEC);
  int device = -1;
  // Another program may take the same free device first.
  for (int attempt = 0; attempt < 10 && device < 0 && backing >= 0; ++attempt) {
    const int number = ioctl(control, LOOP_CTL_GET_FREE);
    if (number < 0)
      break;
    name = "/dev/loop" + std::to_string(number);
    const int loop = open(name.c_str(), O_RDWR | O_CLOEXEC);
    if (loop < 0)
      continue;
    loop_config config{};
    config.fd = static_cast<unsigned>(backing);
    config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
    if (ioctl(loop, LOOP_CONFIGURE, &config) == 0) {
      device = loop;
    } else {
      why = std::string("no loop device: ") + std::strerror(errno);
      close(loop);
    }
  }
  if (backing >= 0)
    close(backing);
  close(control);
  return device;
}

// Mounts the image on folder in this process's own view of the mounts: in a
// namespace of the user's own where the system allows that, else as root.
// False with the reason in why.
bool mountPrivately(const fs::path &image, const char *type, const fs::path &folder,
                    std::string &why) {
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  if (uid != 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
      why = std::string("no user namespace: ") + std::strerror(errno);
      return false;
    }
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
  } else if (unshare(CLONE_NEWNS) != 0) {
    why = std::string("no mount namespace: ") + std::strerror(errno);
    return false;
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    why = std::string("mounts cannot be made private: ") + std::strerror(errno);
    return false;
  }
  std::string device;
  const int loop = attachLoop(image, device, why);
  if (loop < 0) {
    if (uid != 0)
      why += " (a disk image is mounted by root alone)";
    return false;
  }
  const bool mounted = mount(device.c_str(), folder.c_str(), type, 0, nullptr) == 0;
  close(loop); // the mount holds the device now
  if (!mounted) {
    why = std::string("mount ") + type + ": " + std::strerror(errno) +
          (errno == ENODEV ? " (this kernel has no " + std::string(type) + ")"
           : uid != 0      ? " (not allowed in a user namespace; root may)"
                           : "");
    return false;
  }
  return true;
}

struct TDiskCase {
  const char *name;
  const char *type;
  void (*format)(const fs::path &image);
};
class SavesOnADiskImage : public SlotFiles, public ::testing::WithParamInterface<TDiskCase> {};
} // namespace

TEST_P(SavesOnADiskImage, SaveAndTakeBackADesignLeftUnderItsTemporaryName) {
  const TDiskCase &c = GetParam();
  const fs::path image = folder / "disk.img";
  c.format(image);
  if (!fs::exists(image))
    GTEST_SKIP() << "no " << c.type << " image could be made";
  markTheGrids();
  int reason[2];
  ASSERT_EQ(pipe(reason), 0);
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(reason[0]);
    std::string why;
    if (!mountPrivately(image, c.type, art, why)) {
      (void)!write(reason[1], why.data(), why.size());
      _exit(77);
    }
    // A save replaces the slot on this disk.
    saveDesign(1);
    const TBytes saved = readFile(art / "saved1.sdx");
    if (saved.size() != kFileBytes || intAt(saved, 2400004) != 20)
      _exit(1);
    // A save that stopped after writing and before its rename: the finished
    // design lies under its temporary name, the slot is gone.
    if (rename((art / "saved1.sdx").c_str(), (art / "saved1.sdx.4242-7.tmp").c_str()) != 0)
      _exit(2);
    clearAllGrids();
    gridColumns = 12;
    loadDesign(1);
    if (gridColumns != 20 || shownShip != 1 || gridNumber(3)[9][11][3] != 5000 + 3 * 100 + 3)
      _exit(3);
    if (fs::exists(art / "saved1.sdx.4242-7.tmp") || readFile(art / "saved1.sdx") != saved)
      _exit(4);
    _exit(0);
  }
  close(reason[1]);
  std::string why;
  char buffer[256];
  for (ssize_t got; (got = read(reason[0], buffer, sizeof buffer)) > 0;)
    why.append(buffer, static_cast<std::size_t>(got));
  close(reason[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the save or load ended the program";
  if (WEXITSTATUS(status) == 77)
    GTEST_SKIP() << why;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save failed, 2: no rename, 3: not loaded, "
                                       "4: the design did not become the slot";
}

INSTANTIATE_TEST_SUITE_P(Disks, SavesOnADiskImage,
                         ::testing::Values(TDiskCase{"Vfat", "vfat", formatFat16},
                                           TDiskCase{"Ext2", "ext2", formatExt2}),
                         [](const ::testing::TestParamInfo<TDiskCase> &info) {
                           return info.param.name;
                         });
