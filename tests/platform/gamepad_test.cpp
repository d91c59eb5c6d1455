// Guards the game controller: the stick's curve and its pace at any frame
// rate, the d-pad's step of one cell, buttons let go when a pad is pulled
// out, and the key caps worked by the d-pad and A.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/gamepad.h"
#include "platform/key_caps.h"
#include "platform/touch.h"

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
      {'7', B::Right, '8'}, {'8', B::Down, '5'},  {'5', B::Down, '2'}, {'2', B::Down, '0'},
      {'0', B::Down, '0'},  {'9', B::Right, 'Q'}, {'Q', B::Left, '9'}, {'T', B::Right, 27},
      {27, B::Down, 32},    {32, B::Down, 13},    {13, B::Up, 32},     {'7', B::Up, '7'},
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
