// The five slot files: the byte layout, loads that refuse damaged files,
// saves that never lose the old design, and the ten keys in the running game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <sys/stat.h>

#include "game/saved_designs.h"
#include "game/state.h"
#include "platform/platform.h"
#include "support/case_name.h"
#include "support/design_session.h"
#include "support/game_report.h"
#include "support/scratch_folder.h"
#include "support/session.h"

#include "slot_files.h"

namespace {
using drayvane_test::PrintTo;
} // namespace

// Saving an untouched fixture writes only the trailer: zeros over all 2400000 grid bytes, then
// shownShip 0, 12 columns and 10 rows as three 32-bit values at 2400000, 2400004 and 2400008.
TEST_F(SlotFiles, ASaveOfEmptyShipsIsZerosThenTheTrailer) {
  saveDesign(1);
  const TBytes bytes = readFile(art / "saved1.sdx");
  ASSERT_EQ(bytes.size(), kFileBytes);
  // A count of zero bytes, not of zero ints, so a single stray nonzero byte anywhere in the grid
  // part fails the check.
  EXPECT_EQ(std::count(bytes.begin(), bytes.begin() + 2400000, 0), 2400000);
  EXPECT_EQ(intAt(bytes, 2400000), 0);
  EXPECT_EQ(intAt(bytes, 2400004), 12);
  EXPECT_EQ(intAt(bytes, 2400008), 10);
}

namespace {
// One grid element to mark: column c, row r, element k of grid g.
struct TOffsetCase {
  const char *name;
  int c, r, k, g;
};
class SlotFileOffsets : public SlotFiles, public ::testing::WithParamInterface<TOffsetCase> {};
} // namespace

// Sets one element to a recognisable value, saves, and expects exactly one nonzero int in the
// file, at the offset the layout gives. With the layout written out in the played-design test,
// Inside lands at 4 * (((37 * 100 + 12) * 10 + 2) * 6 + 3) = 890940, and Last at 4 * 599999 =
// 2399996, the final int before the trailer.
TEST_P(SlotFileOffsets, PutEachElementWhereTheLayoutSays) {
  const TOffsetCase &p = GetParam();
  gridNumber(p.g)[p.c][p.r][p.k] = 0x5A5A5A;
  saveDesign(2);
  const TBytes bytes = readFile(art / "saved2.sdx");
  ASSERT_EQ(bytes.size(), kFileBytes);
  std::vector<std::size_t> nonZero;
  // The scan stops at 2400000, so the trailer's nonzero columns and rows never count.
  for (std::size_t at = 0; at < 2400000; at += 4)
    if (intAt(bytes, at) != 0)
      nonZero.push_back(at);
  EXPECT_EQ(nonZero, std::vector<std::size_t>{offsetOf(p.c, p.r, p.k, p.g)});
  EXPECT_EQ(intAt(bytes, offsetOf(p.c, p.r, p.k, p.g)), 0x5A5A5A);
}

INSTANTIATE_TEST_SUITE_P(
    Elements, SlotFileOffsets,
    ::testing::Values(TOffsetCase{"First", 0, 0, 0, 0},
                      TOffsetCase{"LastGridOfTheFirstSlot", 0, 0, 0, 5},
                      TOffsetCase{"ItemSlot", 0, 0, 1, 1}, TOffsetCase{"NextRow", 0, 1, 0, 0},
                      TOffsetCase{"NextColumn", 1, 0, 0, 0}, TOffsetCase{"Inside", 37, 12, 2, 3},
                      TOffsetCase{"Last", 99, 99, 9, 5}),
    [](const ::testing::TestParamInfo<TOffsetCase> &info) { return info.param.name; });

// A full round trip: every element of the file is loaded, memory outside the file is untouched,
// and saving again reproduces the file exactly.
TEST_F(SlotFiles, AHandMadeFileLoadsExactlyAndSavesBackTheSameBytes) {
  markTheGrids();
  const TBytes file = handMadeFile(1, 39, 24);
  writeFile(art / "saved3.sdx", file);
  // Element kConditionSlot of this cell lies in slots 0 to 9, so the file's value replaces the 37.
  topUnder[4][4][kConditionSlot] = 37; // a damaged item, overwritten by the file
  carryLayer = 2;
  carriedItem = 17;
  repeatPlace = 1;
  messageState = 2;
  gridLinesHidden = 1;
  battleView = 1;
  // This value is set only to show that a load resets credits to 5000; the other interface values
  // set here must survive the load.
  credits = 50000;

  loadDesign(3);

  std::size_t wrong = 0;
  // Checks all 100 elements of every cell, although the file holds only the first 10.
  for (int g = 0; g < 6; ++g)
    for (int c = 0; c < 100; ++c)
      for (int r = 0; r < 100; ++r)
        for (int k = 0; k < 100; ++k) {
          // Cells and elements marked by markTheGrids keep 5000 + g * 100 + k. For example, grid
          // 2, cell (9, 22), element 6 keeps 5206, because 9 % 9, 22 % 11 and 6 % 3 are all 0.
          const bool marked = c % 9 == 0 && r % 11 == 0 && k % 3 == 0;
          const std::int32_t expected = k < 10   ? patternValue(c, r, k, g)
                                        : marked ? 5000 + g * 100 + k
                                                 : 0;
          wrong += gridNumber(g)[c][r][k] != expected;
        }
  EXPECT_EQ(wrong, 0u) << "slots 0 to 9 from the file, 10 to 99 as they were";
  EXPECT_EQ(shownShip, 1);
  EXPECT_EQ(gridColumns, 39);
  EXPECT_EQ(gridRows, 24);
  EXPECT_EQ(credits, 5000);
  EXPECT_EQ(carryLayer, 2);
  EXPECT_EQ(carriedItem, 17);
  EXPECT_EQ(repeatPlace, 1);
  EXPECT_EQ(messageState, 2);
  EXPECT_EQ(gridLinesHidden, 1);
  EXPECT_EQ(battleView, 1);

  saveDesign(4);
  EXPECT_TRUE(readFile(art / "saved4.sdx") == file) << "a save writes back the same bytes";
}

// exchangeShips puts the enemy on top and sets shownShip to 1. The save must keep that side and
// the swap grids as well, so that the load restores the same view.
TEST_F(SlotFiles, AConditionOf37AndTheEnemyOnTopComeBack) {
  topUnder[3][4][kItemSlot] = 12;
  topUnder[3][4][kConditionSlot] = 37;
  topEquip[3][4][0] = -4;
  topEquip[3][4][9] = 99;
  miniUnder[1][1][kItemSlot] = 55; // the enemy's ship
  exchangeShips();                 // the enemy on top: shownShip 1
  saveDesign(5);
  clearAllGrids();
  shownShip = 0;
  loadDesign(5);
  EXPECT_EQ(shownShip, 1);
  // The enemy's ship was placed in the mini grid. The exchange moved it to the top grid, and the
  // load brings it back there.
  EXPECT_EQ(topUnder[1][1][kItemSlot], 55) << "the enemy's ship is on top";
  EXPECT_EQ(miniUnder[3][4][kItemSlot], 12);
  EXPECT_EQ(miniUnder[3][4][kConditionSlot], 37);
  EXPECT_EQ(miniEquip[3][4][0], -4);
  EXPECT_EQ(miniEquip[3][4][9], 99);
  EXPECT_EQ(swapUnder[3][4][kConditionSlot], 37) << "the swap pair is stored as well";
}

namespace {
// A file to load: its length, its trailer values, and whether the load should take it.
struct TFileCase {
  const char *name;
  std::size_t size;
  std::int32_t ship, columns, rows;
  bool accepted;
};
class LoadedFiles : public SlotFiles, public ::testing::WithParamInterface<TFileCase> {};
} // namespace

// Each file is either loaded completely or ignored. In both cases the load sets credits to 5000,
// the same as a missing file.
TEST_P(LoadedFiles, AreTakenWholeOrRefusedLikeAMissingFile) {
  const TFileCase &c = GetParam();
  writeFile(art / "saved1.sdx", handMadeFile(c.ship, c.columns, c.rows, c.size));
  markTheGrids();
  const std::uint64_t before = stateFingerprint();
  credits = 200;
  loadDesign(1);
  EXPECT_EQ(credits, 5000);
  if (!c.accepted) {
    // The fingerprint was taken before credits were changed to 200. A refused file must leave
    // everything it covers as it was.
    EXPECT_EQ(stateFingerprint(), before) << "a refused file changes nothing";
    return;
  }
  EXPECT_EQ(topUnder[98][97][kItemSlot], patternValue(98, 97, kItemSlot, 1));
  EXPECT_EQ(swapUnder[0][0][0], patternValue(0, 0, 0, 5));
  // Element 12 of cell (0, 0) in grid 0 is marked: 0 % 9, 0 % 11 and 12 % 3 are 0. It therefore
  // keeps 5000 + 0 * 100 + 12 = 5012.
  EXPECT_EQ(topEquip[0][0][12], 5012) << "slots from 10 on are not in the file";
  EXPECT_EQ(shownShip, c.ship);
  EXPECT_EQ(gridColumns, c.columns);
  EXPECT_EQ(gridRows, c.rows);
}

// The cases bracket the accepted ranges: shownShip 0 or 1, columns 0 to 39, rows 0 to 24. The file
// must be at least kFileBytes long; LongerFile is taken even with 999 extra bytes.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadedFiles,
    ::testing::Values(TFileCase{"Empty", 0, 0, 12, 10, false},
                      TFileCase{"ThreeBytes", 3, 0, 12, 10, false},
                      TFileCase{"OneByteShort", kFileBytes - 1, 0, 12, 10, false},
                      TFileCase{"ShownShip2", kFileBytes, 2, 12, 10, false},
                      TFileCase{"ShownShipNegative", kFileBytes, -1, 12, 10, false},
                      TFileCase{"Columns40", kFileBytes, 0, 40, 10, false},
                      TFileCase{"ColumnsNegative", kFileBytes, 0, -1, 10, false},
                      TFileCase{"ColumnsHuge", kFileBytes, 0, 2147483647, 10, false},
                      TFileCase{"Rows25", kFileBytes, 0, 12, 25, false},
                      TFileCase{"RowsNegative", kFileBytes, 0, 12, -2147483647 - 1, false},
                      TFileCase{"LargestValues", kFileBytes, 1, 39, 24, true},
                      TFileCase{"NoCells", kFileBytes, 0, 0, 0, true},
                      TFileCase{"LongerFile", kFileBytes + 999, 0, 30, 20, true}),
    [](const ::testing::TestParamInfo<TFileCase> &info) { return info.param.name; });

namespace {
// What a save that stopped between its last byte and its rename left beside
// the slot, and whether the slot file itself is there.
struct TLeftoverCase {
  // Length of the leftover. The trailer is always its last twelve bytes.
  const char *name;
  std::size_t size;
  std::int32_t ship, columns, rows;
  // Whether saved1.sdx exists next to the leftover.
  bool slotThere;
  // Whether the load should adopt the leftover as the slot.
  bool taken;
};
class LeftoversOfAStoppedSave : public SlotFiles,
                                public ::testing::WithParamInterface<TLeftoverCase> {};
} // namespace

// A leftover becomes the slot only when it is exactly kFileBytes long, has a valid trailer and the
// slot file is missing. In every other case it is left alone.
TEST_P(LeftoversOfAStoppedSave, BecomeTheSlotOnlyWhenWholeAndTheSlotIsMissing) {
  const TLeftoverCase &c = GetParam();
  // A design whose last bytes are its trailer, whatever its length.
  TBytes leftover = handMadeFile(c.ship, c.columns, c.rows);
  // A shorter leftover loses bytes from its front, so the trailer stays at the end. FourBytesShort
  // drops the first 4 grid bytes.
  if (c.size < kFileBytes)
    leftover.erase(leftover.begin(), leftover.begin() + (kFileBytes - c.size));
  // A longer leftover gets zero bytes added in front: kFileBytes + 4 gives 4 zeros. A shorter one
  // gets none, because min makes the count 0.
  leftover.insert(leftover.begin(), c.size - std::min(c.size, kFileBytes), 0);
  // The slot's 11 rows tell a slot load apart from a leftover load, which has 20 rows.
  const TBytes slot = handMadeFile(0, 12, 11);
  const std::string leftoverName = "saved1.sdx.4242-7.tmp";
  writeFile(art / leftoverName, leftover);
  if (c.slotThere)
    writeFile(art / "saved1.sdx", slot);
  markTheGrids();
  const std::uint64_t before = stateFingerprint();
  loadDesign(1);
  EXPECT_EQ(credits, 5000);
  if (c.taken) {
    EXPECT_EQ(shownShip, c.ship);
    EXPECT_EQ(gridColumns, c.columns);
    EXPECT_EQ(gridRows, c.rows);
    EXPECT_EQ(topUnder[98][97][kItemSlot], patternValue(98, 97, kItemSlot, 1));
    // After adoption the leftover has been renamed, so only the slot name remains.
    EXPECT_EQ(FolderListing(art), std::vector<std::string>{"saved1.sdx"});
    EXPECT_TRUE(readFile(art / "saved1.sdx") == leftover) << "the design has its slot's name";
    return;
  }
  if (c.slotThere) {
    EXPECT_EQ(gridRows, 11) << "the slot file is loaded";
    EXPECT_TRUE(readFile(art / "saved1.sdx") == slot);
  } else {
    EXPECT_EQ(stateFingerprint(), before) << "nothing is loaded";
    EXPECT_FALSE(fs::exists(art / "saved1.sdx"));
  }
  EXPECT_TRUE(readFile(art / leftoverName) == leftover) << "the leftover stays as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Leftovers, LeftoversOfAStoppedSave,
    ::testing::Values(TLeftoverCase{"WholeBesideADeletedSlot", kFileBytes, 1, 30, 20, false, true},
                      TLeftoverCase{"FourBytesShort", kFileBytes - 4, 1, 30, 20, false, false},
                      TLeftoverCase{"FourBytesLong", kFileBytes + 4, 1, 30, 20, false, false},
                      TLeftoverCase{"ShownShip2", kFileBytes, 2, 30, 20, false, false},
                      TLeftoverCase{"Columns40", kFileBytes, 0, 40, 20, false, false},
                      TLeftoverCase{"RowsNegative", kFileBytes, 0, 30, -1, false, false},
                      TLeftoverCase{"WholeBesideTheSlot", kFileBytes, 1, 30, 20, true, false}),
    [](const ::testing::TestParamInfo<TLeftoverCase> &info) { return info.param.name; });

// A temporary file that is still open in a save in progress must not be taken as a leftover. The
// save must still be able to finish afterwards.
TEST_F(SlotFiles, ALeftoverThatARunningSaveHoldsIsNotTaken) {
  // Every byte of the new design is in its temporary file, not yet renamed.
  const TBytes design = handMadeFile(1, 30, 20);
  // The platform path uses backslashes and the IronholdArt folder name. The file is expected to
  // appear as saved1.sdx under art, and 0 means no handle was opened.
  const int out = OpenForReplacing(u".\\IronholdArt\\saved1.sdx");
  ASSERT_NE(out, 0);
  WriteBytes(out, design.data(), design.size());
  // Flushed but not committed: every byte is on disk under the temporary name only.
  Flush(out);
  markTheGrids();
  const std::uint64_t before = stateFingerprint();
  loadDesign(1);
  EXPECT_EQ(stateFingerprint(), before);
  EXPECT_FALSE(fs::exists(art / "saved1.sdx"));
  // Commit renames the file into the slot. It succeeds even though a load ran in between.
  Commit(out);
  Close(out);
  EXPECT_TRUE(readFile(art / "saved1.sdx") == design) << "the save under way still lands";
  EXPECT_EQ(FolderListing(art), std::vector<std::string>{"saved1.sdx"});
}

// Whether credits start below or above 5000, a load from a missing file leaves 5000 and changes
// nothing else.
TEST_F(SlotFiles, AMissingFileOnlySetsTheCredits) {
  markTheGrids();
  const std::uint64_t before = stateFingerprint();
  for (std::int32_t held : {200, 50000}) {
    credits = held;
    loadDesign(2);
    EXPECT_EQ(credits, 5000) << "from " << held;
    EXPECT_EQ(stateFingerprint(), before);
  }
}

namespace {
// A way to make a save fail, set up on the art folder before the save runs.
struct TFailedSaveCase {
  const char *name;
  void (*arrange)(const fs::path &art);
  bool oldFile; // a previous design lies in the slot
};
class FailedSaves : public SlotFiles, public ::testing::WithParamInterface<TFailedSaveCase> {};
} // namespace

// Each failure must leave the game state, the slot and the folder as before, with no temporary
// file and no crash.
TEST_P(FailedSaves, LeaveTheSlotAsItWasAndTheGameGoesOn) {
  const TFailedSaveCase &c = GetParam();
  const TBytes old = handMadeFile(0, 25, 11);
  if (c.oldFile)
    writeFile(art / "saved1.sdx", old);
  c.arrange(art);
  markTheGrids();
  const std::uint64_t before = stateFingerprint();
  saveDesign(1); // returns: nothing ends the game
  EXPECT_EQ(stateFingerprint(), before);
  // Clears the injected fault before the checks below read the folder back.
  InjectStreamFault(TStreamFault::None);
  // MissingArtFolder has no folder left to inspect.
  if (!fs::exists(art))
    return;
  chmod(art.string().c_str(), 0755);
  EXPECT_EQ(FolderListing(art),
            c.oldFile ? std::vector<std::string>{"saved1.sdx"} : std::vector<std::string>{})
      << "no temporary file stays behind";
  if (c.oldFile) {
    EXPECT_TRUE(readFile(art / "saved1.sdx") == old) << "the old design, byte for byte";
  }
}

// Three failures come from injected stream faults at write, sync and rename. The other two come
// from file permissions and from removing the folder.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailedSaves,
    ::testing::Values(
        TFailedSaveCase{"DiskFull",
                        [](const fs::path &) { InjectStreamFault(TStreamFault::Write); }, true},
        TFailedSaveCase{"DiskFlushFails",
                        [](const fs::path &) { InjectStreamFault(TStreamFault::Sync); }, true},
        TFailedSaveCase{"RenameFails",
                        [](const fs::path &) { InjectStreamFault(TStreamFault::Rename); }, true},
        TFailedSaveCase{
            "ReadOnlySlot",
            [](const fs::path &art) { chmod((art / "saved1.sdx").string().c_str(), 0444); }, true},
        TFailedSaveCase{"MissingArtFolder", [](const fs::path &art) { fs::remove_all(art); },
                        false}),
    [](const ::testing::TestParamInfo<TFailedSaveCase> &info) { return info.param.name; });

// The keys in the running game, through the real start-up and set-up.
namespace {

// Runs the real game with a script, starting from a 12 x 10 set-up.
class SlotKeys : public SlotFiles {
protected:
  // The events follow the set-up script, and the program folder is the fixture's folder, so the
  // slots are saved under art.
  TSessionResult run(const std::string &events, TSessionOptions options = {}) {
    options.script = kSetup12x10Script + events;
    options.programFolder = folder.string();
    return RunSession(options);
  }
};
} // namespace

// Every present records the rows and then sets them. The frames kFirstDesignFrame to +4 set 11 to
// 15, so Q at +1 saves 11 rows and T at +5 saves 15. Every later frame sets 20, so each load's
// rows show in the next record: 3, 1, 5, 2, 4 give 13 11 15 12 14, and the frame after the last
// load gives 20.
TEST_F(SlotKeys, EachKeySavesOrLoadsItsOwnSlot) {
  // Q, W, E, R and T save with 11 to 15 rows; then 3, 1, 5, 2 and 4 load them
  // back, with the rows set to 20 before each.
  TSessionOptions options;
  // Indexed by the order of presents, so entry i is the record from present i only if presents
  // start at index 0 with one call each.
  static std::vector<std::int32_t> rowsAfter;
  options.onPresent = [](std::int64_t index) {
    rowsAfter.push_back(gridRows);
    if (index >= kFirstDesignFrame && index < kFirstDesignFrame + 5)
      gridRows = static_cast<std::int32_t>(11 + index - kFirstDesignFrame);
    else
      gridRows = 20;
  };
  options.atEnd = [] {
    std::ostringstream out;
    // Entry kFirstDesignFrame + 6 is the first one recorded after the first load key, which is
    // tapped at +6.
    for (std::size_t i = kFirstDesignFrame + 6; i < rowsAfter.size(); ++i)
      out << rowsAfter[i] << " ";
    return out.str();
  };
  std::ostringstream events;
  const char *keys[] = {"Q", "W", "E", "R", "T", "3", "1", "5", "2", "4"};
  for (int i = 0; i < 10; ++i)
    events << kFirstDesignFrame + 1 + i << " tap " << keys[i] << "\n";
  events << kFirstDesignFrame + 12 << " end\n";
  TSessionResult result = run(events.str(), options);
  ASSERT_EQ(result.exitStatus, 3) << result.standardError;
  for (int slot = 1; slot <= 5; ++slot) {
    const TBytes bytes = readFile(art / ("saved" + std::to_string(slot) + ".sdx"));
    ASSERT_EQ(bytes.size(), kFileBytes) << "slot " << slot;
    // Slot n was saved with 10 + n rows.
    EXPECT_EQ(intAt(bytes, 2400008), 10 + slot) << "slot " << slot;
  }
  EXPECT_EQ(result.report, "13 11 15 12 14 20 ");
}

// Checks the whole file, trailer included. shownShip 0 therefore adds no entry, and the expected
// list is in ascending offset order, the same order as the scan.
TEST_F(SlotKeys, APlayedDesignSavesTheSameBytesOnEverySystem) {
  // Items from both palettes into both ships, then Q. The file holds what the
  // clicks put where the layout says, and zeros everywhere else.
  const TSessionResult result = run("12 click 80 750\n20 click 262 12\n28 click 42 42\n"
                                    "36 click 28 750\n44 click 70 10\n52 click 67 67\n"
                                    "60 click 130 750\n68 click 80 750\n76 click 112 12\n"
                                    "84 click 17 17\n92 click 130 750\n100 tap Q\n106 end\n");
  ASSERT_EQ(result.exitStatus, 3) << result.standardError;
  const TBytes bytes = readFile(art / "saved1.sdx");
  ASSERT_EQ(bytes.size(), kFileBytes);
  // (offset, value) in file order. Grid g's element k of cell (c, r) is at
  // 4 * (((c * 100 + r) * 10 + k) * 6 + g); grids 0 to 5 are topEquip, topUnder,
  // miniEquip, miniUnder, swapEquip, swapUnder. Underequip item 4 went into
  // cell (0,0) of the ship shown after the first exchange: after the second it
  // is the mini ship's, and the swap pair holds its copy. Cell (2,2) of the
  // ship on top again holds equip item 0: only its condition is not zero.
  // shownShip is back to 0.
  const std::vector<std::pair<std::size_t, std::int32_t>> expected = {
      {36, 4},       // miniUnder (0,0) item:      4 * ((0 * 10 + 1) * 6 + 3)
      {44, 4},       // swapUnder (0,0) item:      4 * ((0 * 10 + 1) * 6 + 5)
      {60, 100},     // miniUnder (0,0) condition: 4 * ((0 * 10 + 2) * 6 + 3)
      {68, 100},     // swapUnder (0,0) condition: 4 * ((0 * 10 + 2) * 6 + 5)
      {48528, 100},  // topEquip (2,2) condition:  4 * (((2 * 100 + 2) * 10 + 2) * 6 + 0)
      {2400004, 12}, // gridColumns
      {2400008, 10}, // gridRows
  };
  // Collects every nonzero int with its offset, in file order.
  std::vector<std::pair<std::size_t, std::int32_t>> nonZero;
  for (std::size_t at = 0; at < kFileBytes; at += 4)
    if (intAt(bytes, at) != 0)
      nonZero.emplace_back(at, intAt(bytes, at));
  EXPECT_EQ(nonZero, expected);
}

// Q and 1 arrive in the same frame. The save has to run first, so the load brings back the design
// just saved, not the file written here.
TEST_F(SlotKeys, QThenOneInOneFrameSavesBeforeLoading) {
  // Slot 1 holds another design, which a load before the save would bring in.
  writeFile(art / "saved1.sdx", handMadeFile(1, 30, 20));
  TSessionOptions options;
  options.onPresent = [](std::int64_t index) {
    if (index == kFirstDesignFrame) {
      // Sets item 41 with condition 100 in cell (2, 3) of the top grid, and credits of 200, which
      // the load will reset.
      topUnder[2][3][kItemSlot] = 41;
      topUnder[2][3][kConditionSlot] = 100;
      credits = 200;
    }
  };
  options.atEnd = [] {
    return GameStateReport() + "item=" + std::to_string(topUnder[2][3][kItemSlot]) + "\n";
  };
  TSessionResult result = run(std::to_string(kFirstDesignFrame + 2) + " tap Q\n" +
                                  std::to_string(kFirstDesignFrame + 2) + " tap 1\n" +
                                  std::to_string(kFirstDesignFrame + 4) + " end\n",
                              options);
  ASSERT_EQ(result.exitStatus, 3) << result.standardError;
  TReport state(result.report);
  // Item 41, 12 columns and shownShip 0 come from the new save. The file written above had 30
  // columns and shownShip 1.
  EXPECT_EQ(state["item"], 41);
  EXPECT_EQ(state["gridColumns"], 12);
  EXPECT_EQ(state["shownShip"], 0);
  EXPECT_EQ(state["credits"], 5000);
  // Only the item and condition set in onPresent are nonzero.
  EXPECT_EQ(state["nonZeroGridElements"], 2);
}

// A load applies the file's 30 x 20 grid directly. The set-up path is not taken, as messageState
// shows.
TEST_F(SlotKeys, ALoadBringsAnotherGridSizeWithoutASetUp) {
  writeFile(art / "saved2.sdx", handMadeFile(1, 30, 20));
  TSessionOptions options;
  options.onPresent = [](std::int64_t index) {
    // A messageState value that a set-up would reset.
    if (index == kFirstDesignFrame)
      messageState = 3;
  };
  options.atEnd = GameStateReport;
  TSessionResult result = run(std::to_string(kFirstDesignFrame + 2) + " tap 2\n" +
                                  std::to_string(kFirstDesignFrame + 4) + " end\n",
                              options);
  ASSERT_EQ(result.exitStatus, 3) << result.standardError;
  TReport state(result.report);
  EXPECT_EQ(state["gridColumns"], 30);
  EXPECT_EQ(state["gridRows"], 20);
  EXPECT_EQ(state["shownShip"], 1);
  EXPECT_EQ(state["messageState"], 3) << "a set-up would have reset the message";
  EXPECT_GT(state["nonZeroGridElements"], 0);
}

// The click starts the next set-up, which empties the ships, so item 9 in the top grid is gone
// when Q is pressed among the prompt's digit taps.
TEST_F(SlotKeys, ALetterPressedOnASetUpPromptSavesTheEmptiedShips) {
  // A design, then "next": Q is pressed while the prompts ask for 25 x 11.
  TSessionOptions options;
  options.onPresent = [](std::int64_t index) {
    if (index == kFirstDesignFrame)
      topUnder[1][1][kItemSlot] = 9;
  };
  std::ostringstream events;
  events << kFirstDesignFrame + 2 << " click 240 750\n"
         << kFirstDesignFrame + 4 << " tap 2\n"
         << kFirstDesignFrame + 5 << " tap Q\n"
         << kFirstDesignFrame + 6 << " tap 5\n"
         << kFirstDesignFrame + 8 << " tap 1\n"
         << kFirstDesignFrame + 10 << " tap 1\n"
         << kFirstDesignFrame + 12 << " end\n";
  TSessionResult result = run(events.str(), options);
  ASSERT_EQ(result.exitStatus, 3) << result.standardError;
  const TBytes bytes = readFile(art / "saved1.sdx");
  ASSERT_EQ(bytes.size(), kFileBytes);
  // The grid part is all zeros, and the trailer holds the 25 x 11 size that the prompts end on,
  // not 12 x 10.
  EXPECT_EQ(std::count(bytes.begin(), bytes.begin() + 2400000, 0), 2400000);
  EXPECT_EQ(intAt(bytes, 2400004), 25);
  EXPECT_EQ(intAt(bytes, 2400008), 11);
}

namespace {} // namespace

// Loading a design with shownShip 1 must switch both on-screen labels to the enemy-on-top wording
// in the frame where the load happens.
TEST_F(SlotKeys, ADesignSavedWithTheEnemyOnTopLoadsWithTheLabelsSayingSo) {
  writeFile(art / "saved1.sdx", handMadeFile(1, 12, 10));
  TSessionOptions options;
  options.keepFrames = {kFirstDesignFrame + 1, kFirstDesignFrame + 2};
  options.atEnd = GameStateReport;
  TSessionResult result = run(std::to_string(kFirstDesignFrame + 2) + " tap 1\n" +
                                  std::to_string(kFirstDesignFrame + 3) + " end\n",
                              options);
  ASSERT_EQ(result.exitStatus, 3) << result.standardError;
  EXPECT_EQ(TReport(result.report)["shownShip"], 1);
  // Draws the two expected labels alone, to compare against the kept frames.
  const std::vector<std::uint32_t> enemyOnTop = DrawnAlone([] {
    DrawString(u"YOUR Mini Display", 405, 744);
    DrawString(u"ENEMY! SYSTEMS DISPLAY AT TOP!", 660, 631);
  });
  // The main grid's label, and the mini display's label right of the buttons.
  for (const auto &frame : {kFirstDesignFrame + 1, kFirstDesignFrame + 2}) {
    const auto &drawn = result.frames.at(frame);
    const bool loaded = frame == kFirstDesignFrame + 2;
    // An empty difference inside the label's rectangle means the drawn label matches. It must
    // differ before the load (frame +1) and match after it (frame +2).
    EXPECT_EQ(FirstDifferenceIn(drawn, enemyOnTop, 660, 631, 1024, 647).empty(), loaded)
        << "frame " << frame;
    // The same check for the mini display's label, in its own rectangle.
    EXPECT_EQ(FirstDifferenceIn(drawn, enemyOnTop, 330, 744, 600, 760).empty(), loaded)
        << "frame " << frame;
  }
}
