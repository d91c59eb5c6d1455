// Windows's replacing of slot files that someone else holds open (a second
// copy of the game, a virus scanner, a backup or sync client), and the
// sharing of the game's own reads.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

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

void writeFile(const fs::path &name, const TBytes &bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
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

class ReplacingOnWindows : public ::testing::Test {
protected:
  TScratchFolder scratch{"windows"};
  const fs::path &folder = scratch.path;
  const TBytes old = TBytes(5000, 0x11), design = TBytes(5000, 0x22);
};

struct THolderCase {
  const char *name;
  int heldMs; // how long another program holds the slot open without shared deletion
  bool lands;
};
class SlotHeldByAnotherProgram : public ReplacingOnWindows,
                                 public ::testing::WithParamInterface<THolderCase> {};
} // namespace

TEST_P(SlotHeldByAnotherProgram, TakesTheSaveOnceLetGoOrKeepsTheOldDesign) {
  const THolderCase &c = GetParam();
  writeFile("slot.sdx", old);
  // The holder's handle is its own, as another program's would be.
  HANDLE held = CreateFileW((folder / "slot.sdx").wstring().c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::thread holder([held, &c] {
    std::this_thread::sleep_for(std::chrono::milliseconds(c.heldMs));
    CloseHandle(held);
  });
  const bool saved = save(design);
  holder.join();
  EXPECT_EQ(saved, c.lands);
  EXPECT_TRUE(readFile("slot.sdx") == (c.lands ? design : old));
  EXPECT_EQ(FolderListing(folder), std::vector<std::string>{"slot.sdx"}) << "no temporary file";
}

INSTANTIATE_TEST_SUITE_P(Holders, SlotHeldByAnotherProgram,
                         ::testing::Values(THolderCase{"ForHalfASecond", 500, true},
                                           THolderCase{"ForThreeSeconds", 3000, false}),
                         [](const ::testing::TestParamInfo<THolderCase> &info) {
                           return info.param.name;
                         });

TEST_F(ReplacingOnWindows, TheGamesOwnReadLetsTheSlotBeReplaced) {
  writeFile("slot.sdx", old);
  const int in = OpenForReading(u"slot.sdx");
  ASSERT_NE(in, 0);
  // What a rename over the slot asks of the file while the read is open.
  HANDLE renaming = CreateFileW((folder / "slot.sdx").wstring().c_str(), DELETE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(renaming, INVALID_HANDLE_VALUE) << "error " << GetLastError();
  if (renaming != INVALID_HANDLE_VALUE)
    CloseHandle(renaming);
  Close(in);
}
