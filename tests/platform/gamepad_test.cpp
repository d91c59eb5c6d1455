// Guards the game controller: the stick's curve and its pace at any frame
// rate, the d-pad's step of one cell, buttons let go when a pad is pulled
// out, and the key caps worked by the d-pad and A.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "game/state.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/gamepad.h"
#include "platform/input.h"
#include "platform/key_caps.h"
#include "platform/touch.h"
#include "support/design_session.h"
#include "support/file_bytes.h"
#include "support/golden.h"
#include "support/scratch_folder.h"
#include "support/session.h"

namespace {

using K = TEventKind;
using B = TPadButton;

// A pad on a handheld's 1280 x 800 screen, the caps not shown yet.
class Pad : public ::testing::Test {
protected:
  void SetUp() override {
    caps.SetScreen(1024, 768, 1280, 800, 1.0, false);
    pad.SetFrame(1024, 768);
    pad.Attach(1);
  }
  // Presses and releases a button at the clock's time; the events it sent.
  std::vector<TBackendEvent> press(B button, int which = 1) {
    std::vector<TBackendEvent> out;
    pad.Button(which, button, true, ms, out);
    pad.Button(which, button, false, ms, out);
    return out;
  }
  std::vector<TBackendEvent> hold(B button, bool down, int which = 1) {
    std::vector<TBackendEvent> out;
    pad.Button(which, button, down, ms, out);
    return out;
  }
  std::vector<TBackendEvent> tickTo(std::uint32_t to) {
    std::vector<TBackendEvent> out;
    ms = to;
    pad.Tick(ms, out);
    return out;
  }
  int capOf(int code) const {
    for (std::size_t i = 0; i < caps.Caps().caps.size(); ++i)
      if (caps.Caps().caps[i].code == code)
        return static_cast<int>(i);
    return -1;
  }
  // The caps shown, with the highlight moved by the d-pad to the cap of code.
  void highlight(int code) {
    if (!caps.CapsShown())
      press(B::Start);
    const std::vector<B> route = {B::Left, B::Left, B::Left, B::Left, B::Left,
                                  B::Left, B::Up,   B::Up,   B::Up,   B::Up};
    for (B b : route) // from any cap to 7, the far corner
      press(b);
    if (caps.Highlight() != capOf('7'))
      FAIL() << "the d-pad did not reach 7";
    struct TWay {
      int code;
      std::vector<B> presses;
    };
    const TWay ways[] = {
        {'7', {}},
        {'5', {B::Down, B::Right}},
        {'Q', {B::Right, B::Right, B::Right}},
        {27, {B::Right, B::Right, B::Right, B::Down, B::Right, B::Right}},
    };
    for (const TWay &w : ways)
      if (w.code == code)
        for (B b : w.presses)
          press(b);
  }

  TTouchInput caps;
  TGamepadInput pad{caps};
  std::uint32_t ms = 1000;
};

::testing::AssertionResult sent(const std::vector<TBackendEvent> &got,
                                const std::vector<std::pair<K, int>> &wanted) {
  std::ostringstream text;
  for (const TBackendEvent &e : got)
    text << ' ' << static_cast<int>(e.kind) << ':' << e.code;
  if (got.size() != wanted.size())
    return ::testing::AssertionFailure() << "sent" << text.str();
  for (std::size_t i = 0; i < got.size(); ++i)
    if (got[i].kind != wanted[i].first || got[i].code != wanted[i].second)
      return ::testing::AssertionFailure() << "sent" << text.str();
  return ::testing::AssertionSuccess();
}

// ---- The stick

TEST(PadStick, TheCurveIsStillInTheDeadZoneSlowNearItAndFastAtTheEdge) {
  struct TCase {
    double deflection;
    double least, most; // pixels a second
  };
  const TCase cases[] = {
      {0, 0, 0},
      {0.15, 0, 0},
      {kPadDeadZone, 0, 0},
      {0.25, 0.1, 5},
      {0.6, 200, 450},
      {1, kPadTopSpeed, kPadTopSpeed},
      {1.4, kPadTopSpeed, kPadTopSpeed},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.deflection);
    EXPECT_GE(PadPointerSpeed(c.deflection), c.least);
    EXPECT_LE(PadPointerSpeed(c.deflection), c.most);
  }
  // Just past the dead zone a 60th of a second moves under a pixel, so a cell can be hit.
  EXPECT_LT(PadPointerSpeed(0.3) / 60, 1.0);
}

TEST_F(Pad, TheStickMovesThePointerAsFarInTheSameTimeAtAnyFrameRate) {
  struct TCase {
    const char *rate;
    std::uint32_t everyMs;
  };
  const TCase cases[] = {{"1000 Hz", 1}, {"60 Hz", 16}, {"20 Hz", 50}, {"10 Hz", 100}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.rate);
    TGamepadInput own{caps};
    own.SetFrame(1024, 768);
    own.Attach(1);
    own.PointerSeen(600, 300);
    own.Axis(1, kPadAxisX, -32768 / 2); // left, at half the travel
    std::vector<TBackendEvent> out;
    own.Tick(0, out);
    for (std::uint32_t t = c.everyMs; t <= 800; t += c.everyMs)
      own.Tick(t, out);
    own.Tick(800, out);
    EXPECT_NEAR(own.PointerX(), 600 - 0.8 * PadPointerSpeed(0.5), 1);
    EXPECT_EQ(own.PointerY(), 300);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().kind, K::PointerMove);
    EXPECT_EQ(out.back().x, own.PointerX());
    EXPECT_EQ(out.back().y, own.PointerY());
  }
}

TEST_F(Pad, TheStickKeepsThePointerOnTheFrameAndGoesOnFromWhereTheMouseLeftIt) {
  pad.PointerSeen(1000, 20);
  pad.Axis(1, kPadAxisX, 32767);
  pad.Axis(1, kPadAxisY, -32768);
  tickTo(ms);
  for (int i = 0; i < 20; ++i)
    tickTo(ms + 50);
  EXPECT_EQ(pad.PointerX(), 1023);
  EXPECT_EQ(pad.PointerY(), 0);
  pad.PointerSeen(300, 400);
  pad.Axis(1, kPadAxisY, 0);
  pad.Axis(1, kPadAxisX, -32768);
  tickTo(ms + 100);
  EXPECT_EQ(pad.PointerX(), 300 - static_cast<int>(0.1 * kPadTopSpeed));
  EXPECT_EQ(pad.PointerY(), 400);
}

// ---- The d-pad and the buttons

TEST_F(Pad, TheDpadStepsOneCellAPressAndStopsAtTheFramesEdge) {
  // The pointer on the middle of cell (3, 2) of the design grid.
  pad.PointerSeen(17 + 25 * 3, 17 + 25 * 2);
  for (B b : {B::Right, B::Right, B::Down, B::Right, B::Up, B::Up, B::Left})
    press(b);
  EXPECT_EQ(pad.PointerX(), 17 + 25 * 5);
  EXPECT_EQ(pad.PointerY(), 17 + 25 * 1);
  const std::vector<TBackendEvent> out = press(B::Down);
  ASSERT_TRUE(sent(out, {{K::PointerMove, 0}}));
  EXPECT_EQ(out[0].x, 17 + 25 * 5);
  EXPECT_EQ(out[0].y, 17 + 25 * 2);
  pad.PointerSeen(1010, 760);
  press(B::Right);
  press(B::Down);
  EXPECT_EQ(pad.PointerX(), 1023);
  EXPECT_EQ(pad.PointerY(), 767);
  EXPECT_TRUE(sent(press(B::Right), {})) << "no move at the edge";
}

TEST_F(Pad, EachButtonIsItsMouseButtonOrKeyHeldWhileHeld) {
  const std::pair<B, std::pair<K, int>> cases[] = {
      {B::A, {K::ButtonDown, 1}},
      {B::B, {K::ButtonDown, 2}},
      {B::X, {K::KeyDown, 32}},
      {B::Y, {K::KeyDown, 13}},
  };
  for (const auto &[button, down] : cases) {
    SCOPED_TRACE(static_cast<int>(button));
    EXPECT_TRUE(sent(hold(button, true), {down}));
    EXPECT_TRUE(sent(tickTo(ms + 2000), {})) << "let go while still held";
    const K up = down.first == K::ButtonDown ? K::ButtonUp : K::KeyUp;
    EXPECT_TRUE(sent(hold(button, false), {{up, down.second}}));
  }
}

TEST_F(Pad, APadPulledOutLetsGoOfAllItHeldButNotWhatAnotherPadHolds) {
  pad.Attach(2);
  hold(B::A, true, 1);
  hold(B::X, true, 1);
  EXPECT_TRUE(sent(hold(B::A, true, 2), {})) << "button 1 is down already";
  std::vector<TBackendEvent> out;
  pad.Detach(1, out);
  EXPECT_TRUE(sent(out, {{K::KeyUp, 32}})) << "pad 2 still holds A";
  out.clear();
  pad.Detach(2, out);
  EXPECT_TRUE(sent(out, {{K::ButtonUp, 1}}));
  EXPECT_TRUE(sent(hold(B::A, true, 2), {})) << "a pad that has gone";
  EXPECT_FALSE(pad.AnyAttached());
}

// ---- The caps

TEST_F(Pad, StartShowsTheCapsWhereTheDpadMovesTheHighlightAndAPressesItsKey) {
  EXPECT_TRUE(sent(press(B::Start), {}));
  EXPECT_TRUE(caps.CapsShown());
  struct TCase {
    int from;
    B toward;
    int to;
  };
  const TCase moves[] = {
      {'7', B::Right, '8'}, {'8', B::Down, '5'}, {'5', B::Down, '2'},  {'2', B::Down, '0'},
      {'0', B::Down, '0'},  {'3', B::Right, 32}, {'9', B::Right, 'Q'}, {'Q', B::Left, '9'},
      {'T', B::Right, 27},  {27, B::Down, 32},   {32, B::Down, 13},    {13, B::Up, 32},
      {'7', B::Up, '7'},
  };
  for (const TCase &m : moves) {
    SCOPED_TRACE(std::to_string(m.from) + " to " + std::to_string(m.to));
    caps.SetHighlight(capOf(m.from));
    EXPECT_TRUE(sent(press(m.toward), {})) << "the pointer moved";
    EXPECT_EQ(caps.Highlight(), capOf(m.to));
  }
  for (int code : {'5', 'Q'}) {
    SCOPED_TRACE(code);
    highlight(code);
    EXPECT_TRUE(sent(hold(B::A, true), {{K::KeyDown, code}}));
    EXPECT_TRUE(caps.Pressed().at(static_cast<std::size_t>(capOf(code))));
    EXPECT_TRUE(sent(hold(B::A, false), {{K::KeyUp, code}}));
    EXPECT_FALSE(caps.Pressed().at(static_cast<std::size_t>(capOf(code))));
  }
  // Start again: the caps go and A is the mouse's button again.
  press(B::Start);
  EXPECT_FALSE(caps.CapsShown());
  EXPECT_TRUE(sent(press(B::A), {{K::ButtonDown, 1}, {K::ButtonUp, 1}}));
}

TEST_F(Pad, EscapeOnTheCapsCountsOnlyOnceAHeldHalfSecond) {
  highlight(27);
  ASSERT_EQ(caps.Highlight(), capOf(27));
  const std::uint32_t start = ms;
  EXPECT_TRUE(sent(hold(B::A, true), {}));
  EXPECT_TRUE(sent(tickTo(start + kHoldMs - 1), {}));
  EXPECT_TRUE(sent(hold(B::A, false), {})) << "let go before the half second";
  EXPECT_TRUE(sent(tickTo(start + 2000), {}));

  hold(B::A, true);
  EXPECT_TRUE(sent(tickTo(ms + kHoldMs), {{K::KeyDown, 27}}));
  EXPECT_TRUE(sent(tickTo(ms + 1000), {}));
  EXPECT_TRUE(sent(hold(B::A, false), {{K::KeyUp, 27}}));
}

TEST_F(Pad, AKeyHeldOnTheCapsGoesUpWhenTheCapsGoOrThePadIsPulledOut) {
  highlight('Q');
  hold(B::A, true);
  EXPECT_TRUE(sent(hold(B::Start, true), {{K::KeyUp, 'Q'}}));
  hold(B::Start, false);
  EXPECT_TRUE(sent(hold(B::A, false), {})) << "a second key up";
  highlight('5');
  hold(B::A, true);
  std::vector<TBackendEvent> out;
  pad.Detach(1, out);
  EXPECT_TRUE(sent(out, {{K::KeyUp, '5'}}));
  EXPECT_FALSE(caps.Pressed().at(static_cast<std::size_t>(capOf('5'))));
}

} // namespace

// ---- A whole game by pad alone on a handheld's screen

namespace {

// A script for pad 1 that knows where the pointer is: it starts at the
// middle of the frame, where the game puts it, and moves by d-pad steps only.
class TPadPlayer {
public:
  explicit TPadPlayer(std::int64_t from) : f(from) {}
  std::string Script() const { return s.str(); }
  std::int64_t Frame() const { return f; }
  int X() const { return x; }
  int Y() const { return y; }

  void Line(const std::string &event) { s << f << ' ' << event << '\n'; }
  void Wait(int frames) { f += frames; }
  // One press and release of a button, a frame for itself.
  void Press(const char *button) {
    Line(std::string("paddown 1 ") + button);
    Line(std::string("padup 1 ") + button);
    Wait(1);
  }
  // A held button, and frames for the game to act on its release.
  void Click(const char *button = "a", int heldFrames = 2) {
    Line(std::string("paddown 1 ") + button);
    Wait(heldFrames);
    Line(std::string("padup 1 ") + button);
    Wait(4);
  }
  // Steps onto a point strictly inside (left, right) x (top, bottom), as the
  // game tests its places; false when no whole number of steps lands there.
  bool StepInto(int left, int top, int right, int bottom) {
    const int columns = stepsInto(x, left, right, 1024), rows = stepsInto(y, top, bottom, 768);
    if (columns == kNone || rows == kNone)
      return false;
    for (int i = 0; i < std::abs(columns); ++i)
      Press(columns > 0 ? "right" : "left");
    for (int i = 0; i < std::abs(rows); ++i)
      Press(rows > 0 ? "down" : "up");
    x += columns * kPadStep;
    y += rows * kPadStep;
    return true;
  }

private:
  static constexpr int kNone = 1 << 20;
  // The fewest steps from at to a place strictly between low and high.
  static int stepsInto(int at, int low, int high, int size) {
    int best = kNone;
    for (int n = -45; n <= 45; ++n) {
      const int to = at + n * kPadStep;
      if (to > low && to < high && to >= 0 && to < size && std::abs(n) < std::abs(best))
        best = n;
    }
    return best;
  }

  std::ostringstream s;
  std::int64_t f;
  int x = 512, y = 384;
};

} // namespace

namespace {

// The places the game takes clicks in, strictly inside as it tests them.
struct TBox {
  int left, top, right, bottom;
};
constexpr TBox kEquipButton{3, 736, 53, 766};
constexpr TBox kStructureButton{57, 736, 107, 766};
constexpr TBox kSwapButton{111, 736, 161, 766};
constexpr TBox kBattleButton{273, 736, 323, 766};
TBox cell(int column, int row) {
  return {5 + 25 * column, 5 + 25 * row, 31 + 25 * column, 31 + 25 * row};
}
TBox structurePicture(int n) {
  return {25 * (n % 10), 25 * (n / 10), 25 * (n % 10) + 25, 25 * (n / 10) + 25};
}
TBox equipPicture(int n) {
  return {20 * (n % 10), 20 * (n / 10), 20 * (n % 10) + 20, 20 * (n / 10) + 20};
}

// What the session's child saw on the way, a line for each check.
std::string childChecks;

void checkScreen(const char *golden) {
  const ::testing::AssertionResult same = MatchesGolden(golden, Headless().lastScreen(), 1280, 800);
  childChecks += std::string(golden) + ": " + (same ? "same" : same.message()) + "\n";
}

} // namespace

// Frames a battle of the two ships takes to its end, with room to spare.
constexpr int kBattleFrames = 1300;

TEST(PadGame, AWholeGameByPadAloneOnAHandheldsScreen) {
  TScratchFolder scratch("pad-game");
  namespace fs = std::filesystem;
  const fs::path art = scratch.path / "IronholdArt";
  fs::create_directory(art);
  for (const auto &file : fs::directory_iterator(DRAYVANE_ART_DIR))
    if (file.path().extension() == ".png")
      fs::copy_file(file.path(), art / file.path().filename());

  TPadPlayer p(2);
  p.Line("padattach 1");
  p.Wait(2);
  auto onto = [&](const TBox &b) {
    if (!p.StepInto(b.left, b.top, b.right, b.bottom))
      ADD_FAILURE() << "no d-pad steps from " << p.X() << "," << p.Y() << " into " << b.left << ","
                    << b.top;
  };
  auto cap = [&](std::initializer_list<const char *> way) {
    for (const char *toward : way)
      p.Press(toward);
    p.Click();
  };
  // The grid size on the caps: the highlight starts on 7.
  p.Press("start");
  cap({"down", "down"}); // 1
  cap({"right"});        // 2
  cap({"left"});         // 1
  cap({"down"});         // 0
  const std::int64_t capsShown = p.Frame();
  p.Wait(2);
  p.Press("start");

  const auto place = [&](const TBox &button, const TBox &picture, const TBox &target,
                         const char *opener = "a") {
    onto(button);
    p.Click(opener);
    onto(picture);
    p.Click();
    onto(target);
    p.Click();
  };
  const auto structure = [&](int n, int c, int r) {
    place(kStructureButton, structurePicture(n), cell(c, r));
  };
  const auto equip = [&](int n, int c, int r) { place(kEquipButton, equipPicture(n), cell(c, r)); };
  // The player's ship, as in the other whole games; B opens the structure
  // palette once, as the right mouse button does.
  structure(96, 1, 1);
  structure(24, 2, 1);
  place(kStructureButton, structurePicture(47), cell(1, 2), "b");
  structure(2, 2, 2);
  structure(37, 3, 1);
  structure(99, 3, 2);
  equip(13, 1, 1);
  equip(55, 3, 2);
  // A row of armour 5 from one choice: X (Space) keeps the item carried.
  p.Press("x");
  structure(5, 1, 3);
  onto(cell(2, 3));
  p.Click();
  onto(cell(3, 3));
  p.Click();
  p.Press("x");
  onto(kSwapButton);
  p.Click();
  structure(90, 0, 0);
  structure(16, 1, 0);
  structure(50, 2, 0);
  equip(3, 0, 0);
  onto(kSwapButton);
  p.Click();
  onto(cell(1, 1));
  p.Wait(12); // the click marker runs out
  const std::int64_t bothShips = p.Frame();
  const int onCellX = p.X(), onCellY = p.Y();

  // Q on the caps saves; the battle; 1 on the caps loads.
  p.Press("start");
  cap({"up", "up", "up", "right", "right"}); // from 0 to Q
  const std::int64_t saved = p.Frame();
  p.Wait(2);
  p.Press("start");
  onto(kBattleButton);
  p.Click();
  p.Wait(kBattleFrames);
  p.Press("start");
  cap({"left", "down", "down", "left", "left"}); // from Q to 1
  p.Press("start");
  onto(cell(1, 1));
  p.Wait(12);
  const std::int64_t loaded = p.Frame();

  // Escape on the caps: a short press does nothing, a held one ends the game.
  p.Press("start");
  for (const char *toward : {"right", "right", "right", "up", "right"})
    p.Press(toward); // from 1 to Esc
  p.Click("a", 10);
  const std::int64_t afterShortEscape = p.Frame() + 5;
  p.Wait(10);
  p.Line("paddown 1 a");
  const std::int64_t escapeHeld = p.Frame();
  p.Wait(60);
  p.Line("end");

  TSessionOptions options;
  options.script = p.Script();
  options.programFolder = scratch.path.string();
  options.keepFrames = {bothShips, loaded};
  options.beforeStart = [] { Headless().SetScreen(1280, 800, 1.0, false); };
  childChecks.clear();
  options.onPresent = [=](std::int64_t) {
    const std::int64_t now = Headless().frame();

    if (now == capsShown)
      checkScreen("pad_caps_1280x800");
    if (now == saved)
      checkScreen("pad_caps_saved_1280x800");
    if (now == bothShips || now == loaded)
      childChecks += "pointer " + std::to_string(PointerX()) + "," + std::to_string(PointerY()) +
                     " on cell " + std::to_string(game::hoverColumn) + "," +
                     std::to_string(game::hoverRow) + "\n";
    if (now == afterShortEscape)
      childChecks += "still running after a short Escape\n";
  };
  options.atEnd = [] {
    return childChecks + "battle result " + std::to_string(game::messageState) + "\n";
  };
  const TSessionResult result = RunSession(options);
  ASSERT_TRUE(result.exited) << result.standardError;
  EXPECT_EQ(result.exitStatus, 0) << "Escape held did not end the game: " << result.report;
  ASSERT_FALSE(result.presents.empty());
  const std::int64_t last = result.presents.back().frame;
  EXPECT_GE(last, escapeHeld + 29) << "Escape counted before half a second";
  EXPECT_LE(last, escapeHeld + 32);
  const std::string onCell =
      "pointer " + std::to_string(onCellX) + "," + std::to_string(onCellY) + " on cell 1,1\n";
  for (const std::string &line : {std::string("pad_caps_1280x800: same\n"), onCell,
                                  std::string("pad_caps_saved_1280x800: same\n"), onCell,
                                  std::string("still running after a short Escape\n")})
    EXPECT_NE(result.report.find(line), std::string::npos) << line << "in\n" << result.report;
  // The message line says won (2) or lost (3).
  EXPECT_TRUE(result.report.find("battle result 2\n") != std::string::npos ||
              result.report.find("battle result 3\n") != std::string::npos)
      << result.report;

  EXPECT_TRUE(MatchesGolden("design_both_ships", result.frames.at(bothShips)));
  const std::vector<std::uint32_t> &a = result.frames.at(bothShips), &b = result.frames.at(loaded);
  // The message line (x 590 on, y 729 to 746) tells of the battle; the rest is as saved.
  EXPECT_EQ(FirstDifferenceIn(a, b, 0, 0, 1024, 729), "");
  EXPECT_EQ(FirstDifferenceIn(a, b, 0, 729, 590, 747), "");
  EXPECT_EQ(FirstDifferenceIn(a, b, 0, 747, 1024, 768), "");
  const drayvane_test::TBytes slot = drayvane_test::readFile(art / "saved1.sdx");
  ASSERT_EQ(slot.size(), 2400012u) << "no save on the Q cap";
  EXPECT_EQ(slot[2400004], 12) << "the columns saved";
}
