// Guards the on-screen key caps and touch: where the caps lie on phones and
// tablets, fingers as clicks and keys, the held Escape, when the caps show,
// and a game set up by touch alone with the screen as drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backends/headless/headless_backend.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/key_caps.h"
#include "support/case_name.h"
#include "support/design_session.h"
#include "support/golden.h"
#include "support/scripted_run.h"
#include "support/session.h"

namespace {
using drayvane_test::PrintTo;

struct TDevice {
  const char *name;
  int w, h; // screen pixels
  double ratio;
};

// A tablet held wide, a phone held wide and upright, in device pixels (the
// page gives the canvas the whole pixels its box covers: 915 x 2.625 =
// 2401.875 is 2402); two desktops.
const TDevice kTablet{"tablet_2048x1536", 2048, 1536, 2.0};
// The upright phone is the wide phone turned, so the two runs share one ratio and swap width and
// height.
const TDevice kPhoneWide{"phone_2402x1082", 2402, 1082, 2.625};
const TDevice kPhoneUpright{"phone_upright_1082x2402", 1082, 2402, 2.625};
// With a ratio of 1 the smallest cap side on a desktop is kCapPoints itself.
const TDevice kDesktop{"desktop_1920x1080", 1920, 1080, 1.0};
const TDevice kSmallDesktop{"desktop_1024x768", 1024, 768, 1.0};

// Rectangles are half-open, so boxes that only share an edge do not overlap: a at x 0 w 10 and b
// at x 10 give 0 < 20 but not 10 < 10.
bool overlap(int ax, int ay, int aw, int ah, int bx, int by, int bw, int bh) {
  return ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah;
}

// Each instance runs the same layout checks for one device.
class KeyCapsLayout : public ::testing::TestWithParam<TDevice> {};

TEST_P(KeyCapsLayout, CapsAreLargeAllThereAndBesideAFrameOfItsOwnShape) {
  const TDevice &d = GetParam();
  // The game's frame is 1024 x 768; the layout must fit that frame on the device screen and put
  // the caps in the room left over.
  const TCapsLayout layout = LayOutKeyCaps(1024, 768, d.w, d.h, d.ratio);
  const TScreenFit &fit = layout.fit;
  EXPECT_GE(fit.x, 0);
  EXPECT_GE(fit.y, 0);
  EXPECT_LE(fit.x + fit.w, d.w);
  EXPECT_LE(fit.y + fit.h, d.h);
  // The frame keeps 4:3 within 4 units of rounding: 1440 x 1080 gives 4320 against 4320, a
  // difference of 0.
  EXPECT_LE(std::abs(fit.w * 3 - fit.h * 4), 4) << fit.w << " x " << fit.h;
  std::vector<int> codes;
  for (std::size_t i = 0; i < layout.caps.size(); ++i) {
    const TKeyCap &k = layout.caps[i];
    SCOPED_TRACE(k.label);
    codes.push_back(k.code);
    // Both sides of each cap must reach the scaled minimum, truncated to whole pixels.
    EXPECT_GE(std::min(k.w, k.h), static_cast<int>(kCapPoints * d.ratio));
    EXPECT_TRUE(k.x >= 0 && k.y >= 0 && k.x + k.w <= d.w && k.y + k.h <= d.h);
    // Caps sit beside the frame, never on it, so a finger on a cap can never also land on the
    // game.
    EXPECT_FALSE(overlap(k.x, k.y, k.w, k.h, fit.x, fit.y, fit.w, fit.h)) << "over the frame";
    // j starts after i, so each pair of caps is checked once.
    for (std::size_t j = i + 1; j < layout.caps.size(); ++j) {
      const TKeyCap &o = layout.caps[j];
      EXPECT_FALSE(overlap(k.x, k.y, k.w, k.h, o.x, o.y, o.w, o.h)) << "and " << o.label;
    }
    // Escape (27) is the only cap marked as one that must be held.
    EXPECT_EQ(k.hold, k.code == 27);
  }
  // Sorting makes the check blind to the order of the caps but not to duplicates or gaps; the
  // wanted list is in ascending code order to match: 13, 27, 32, then '0' to '9' (48 to 57), then
  // 'E', 'Q', 'R', 'T', 'W'.
  std::sort(codes.begin(), codes.end());
  const std::vector<int> wanted = {13,  27,  32,  '0', '1', '2', '3', '4', '5',
                                   '6', '7', '8', '9', 'E', 'Q', 'R', 'T', 'W'};
  EXPECT_EQ(codes, wanted);
}

// Each device's name becomes the test's suffix, so names may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Devices, KeyCapsLayout,
                         ::testing::Values(kTablet, kPhoneWide, kPhoneUpright, kDesktop,
                                           kSmallDesktop),
                         [](const auto &info) { return std::string(info.param.name); });

// Where the caps fit beside a frame at full size, the frame must not shrink to make room.
TEST(KeyCapsLayout, TheFrameKeepsTheRoomItHadWhereTheCapsFitBesideIt) {
  const TCapsLayout wide = LayOutKeyCaps(1024, 768, kPhoneWide.w, kPhoneWide.h, kPhoneWide.ratio);
  EXPECT_EQ(wide.fit.h, kPhoneWide.h);
  const TCapsLayout desk = LayOutKeyCaps(1024, 768, kDesktop.w, kDesktop.h, kDesktop.ratio);
  // 1080 x 4 / 3 = 1440, which leaves 480 pixels of the desktop's width for the caps.
  EXPECT_EQ(desk.fit.w, 1440);
  EXPECT_EQ(desk.fit.h, 1080);
  const TCapsLayout upright =
      LayOutKeyCaps(1024, 768, kPhoneUpright.w, kPhoneUpright.h, kPhoneUpright.ratio);
  // Held upright, the caps go above or below a frame that keeps all 1082 pixels of width, so the
  // frame is about 811 pixels high.
  EXPECT_EQ(upright.fit.w, kPhoneUpright.w) << "upright, the frame keeps the whole width";
}

// ---- Fingers

int capOf(const TCapsLayout &layout, int code) {
  // Linear search; gives the index of the first cap with the code, or -1. Passed to caps.at, -1
  // becomes the largest size_t, so a missing code throws std::out_of_range.
  for (std::size_t i = 0; i < layout.caps.size(); ++i)
    if (layout.caps[i].code == code)
      return static_cast<int>(i);
  return -1;
}
// The cap's centre in whole pixels, with w/2 truncated: x 100 and w 51 give 125.
std::string at(const TKeyCap &k) {
  return std::to_string(k.x + k.w / 2) + " " + std::to_string(k.y + k.h / 2);
}

// Scripted runs on a given device; on() must come before cap() and onFrame(), which read the
// layout it fills.
class Touch : public drayvane_test::ScriptedRun {
protected:
  // The device first, so that the script can name places on its screen.
  void on(const TDevice &d) { layout = LayOutKeyCaps(1024, 768, d.w, d.h, d.ratio); }
  // touchFirst is passed to SetScreen: true makes the caps show from the start, false waits for a
  // touch.
  void start(const TDevice &d, bool touchFirst, const std::string &text) {
    startWith(text, [&] { Headless().SetScreen(d.w, d.h, d.ratio, touchFirst); });
  }
  // The screen point a script presses to reach the cap with that code.
  std::string cap(int code) {
    return at(layout.caps.at(static_cast<std::size_t>(capOf(layout, code))));
  }
  // Turns a point in the 1024 x 768 frame into the screen pixel the fit puts it on.
  std::string onFrame(int fx, int fy) {
    return std::to_string(layout.fit.ScreenX(fx)) + " " + std::to_string(layout.fit.ScreenY(fy));
  }

  TCapsLayout layout;
};

TEST_F(Touch, AFingerOnTheFrameIsButtonOneAtThePixelUnderItUntilLifted) {
  for (const TDevice &d : {kTablet, kPhoneWide, kPhoneUpright}) {
    SCOPED_TRACE(d.name);
    on(d);
    // Each script line is a frame number, an event, a finger id and, for downs and moves, a screen
    // position.
    start(d, true,
          "2 touchdown 5 " + onFrame(300, 200) + "\n4 touchmove 5 " + onFrame(1023, 767) +
              "\n6 touchup 5\n8 touchdown 6 " + onFrame(0, 0) + "\n8 touchup 6\n");
    // runTo(3) lets the events of frame 2 take effect; the pointer reads back in frame
    // coordinates, not screen pixels.
    runTo(3);
    EXPECT_EQ(PointerX(), 300);
    EXPECT_EQ(PointerY(), 200);
    EXPECT_EQ(ButtonDown(1), 1);
    runTo(5);
    EXPECT_EQ(PointerX(), 1023);
    EXPECT_EQ(PointerY(), 767);
    EXPECT_EQ(ButtonDown(1), 1) << "held while the finger moves";
    runTo(7);
    EXPECT_EQ(ButtonDown(1), 0);
    // A down and an up in the same frame 8 must still show as a press at frame 9.
    runTo(9);
    EXPECT_EQ(ButtonDown(1), 1) << "a quick tap";
    EXPECT_EQ(PointerX(), 0);
    EXPECT_EQ(PointerY(), 0);
  }
}

// The checks imply 60 frames a second, so 18 frames is 300 ms and the half second is 30 frames.
TEST_F(Touch, ACapPressedIsItsKeyPressedAndTheHeldEscapeCountsOnlyAfterHalfASecond) {
  on(kPhoneWide);
  start(kPhoneWide, true,
        "2 touchdown 1 " + cap('7') + "\n2 touchup 1\n4 touchdown 2 " + cap('Q') +
            "\n10 touchup 2\n12 touchdown 3 " + cap(27) + "\n30 touchup 3\n40 touchdown 4 " +
            cap(27) + "\n80 touchup 4\n");
  runTo(3);
  EXPECT_EQ(TakeKeyHits('7'), 1);
  runTo(5);
  // The key stays down while the finger rests on the cap, from frame 4 until the lift at frame 10.
  EXPECT_EQ(InputState().keyStates[int{'Q'}], 1);
  EXPECT_EQ(TakeKeyHits('Q'), 1);
  // Pressed() is indexed like layout.caps, so capOf gives the index to read.
  EXPECT_TRUE(Headless().touch().Pressed().at(static_cast<std::size_t>(capOf(layout, 'Q'))));
  runTo(11);
  EXPECT_EQ(InputState().keyStates[int{'Q'}], 0);
  runTo(31);
  // Held from frame 12 to 30, 18 frames, short of the half second, so Escape must not be sent.
  EXPECT_EQ(TakeKeyHits(27), 0) << "Escape held 18 frames (300 ms)";
  runTo(40 + 29);
  EXPECT_EQ(TakeKeyHits(27), 0) << "Escape held 29 frames";
  runTo(40 + 32);
  // Held from frame 40, Escape counts by frame 72 but not yet at 69.
  EXPECT_EQ(TakeKeyHits(27), 1) << "Escape held 32 frames (533 ms)";
  runTo(81);
  EXPECT_EQ(TakeKeyHits(27), 0);
  EXPECT_EQ(InputState().keyStates[27], 0);
}

TEST_F(Touch, CapsComeWithTheFirstTouchAndGoWithARealKey) {
  on(kDesktop);
  // touchFirst is false, so the desktop starts without caps and only a touch brings them.
  start(kDesktop, false,
        "2 touchdown 1 960 540\n3 touchup 1\n5 touchdown 2 " + cap('5') +
            "\n6 touchup 2\n8 keydown Space\n9 keyup Space\n11 touchdown 3 " + cap('5') +
            "\n12 touchup 3\n");
  EXPECT_FALSE(Headless().touch().CapsShown());
  runTo(4);
  EXPECT_TRUE(Headless().touch().CapsShown());
  // The touch that showed the caps is used up; it must not click the game at 960 540.
  EXPECT_EQ(InputState().buttonHits[1], 0) << "the touch that brought the caps clicked";
  runTo(7);
  EXPECT_EQ(TakeKeyHits('5'), 1);
  runTo(10);
  // A key from a real keyboard at frame 8 hides the caps.
  EXPECT_FALSE(Headless().touch().CapsShown());
  runTo(13);
  // The touch at frame 11 lands where the '5' cap was drawn, but with the caps hidden it only
  // shows them again.
  EXPECT_EQ(TakeKeyHits('5'), 0) << "a touch after the keyboard pressed a cap that had gone";
  EXPECT_TRUE(Headless().touch().CapsShown());
}

// ---- The game by touch, and the screen as drawn

TEST(TouchGame, TheGridSizeTypedOnTheCapsGivesTheDesignScreenBesideTheCaps) {
  for (const TDevice &d : {kTablet, kPhoneWide, kPhoneUpright}) {
    SCOPED_TRACE(d.name);
    const TCapsLayout layout = LayOutKeyCaps(1024, 768, d.w, d.h, d.ratio);
    std::ostringstream script;
    // Each digit is pressed on frame f and lifted on f + 1, so '1', '2', '1', '0' land on frames
    // 4, 6, 8 and 10, typing 12 and then 10 for the 12 x 10 grid of the golden screen.
    int f = 4;
    for (int digit : {'1', '2', '1', '0'}) {
      const std::string place = at(layout.caps.at(static_cast<std::size_t>(capOf(layout, digit))));
      script << f << " touchdown 1 " << place << "\n" << f + 1 << " touchup 1\n";
      f += 2;
    }
    // The run ends four frames after kFirstDesignFrame.
    script << kFirstDesignFrame + 4 << " end\n";
    TSessionOptions options;
    options.script = script.str();
    options.beforeStart = [d] { Headless().SetScreen(d.w, d.h, d.ratio, true); };
    const std::string golden = std::string("touch_caps_") + d.name;
    // Whatever atEnd returns comes back as result.report: "same" when the whole screen, caps
    // included, matches its golden, else the mismatch message.
    options.atEnd = [golden, d] {
      const ::testing::AssertionResult same =
          MatchesGolden(golden, Headless().lastScreen(), d.w, d.h);
      return same ? std::string("same") : std::string(same.message());
    };
    const TSessionResult result = RunSession(options);
    // On any other exit status, the game's standard error goes into the failure.
    ASSERT_EQ(result.exitStatus, 3) << result.standardError;
    // The game's own frame must still match the design screen of the keyboard runs; the caps
    // change only the screen around it.
    EXPECT_TRUE(MatchesGolden("design_screen_12x10", result.frames.at(-1)))
        << "the game's own frame changed";
    EXPECT_EQ(result.report, "same");
  }
}

} // namespace
