// The on-screen key caps for a player without a keyboard: where they lie
// beside the fitted frame (a pure function of the screen's size), and how
// they are drawn into the screen around the frame, never into the frame.
#pragma once

#include <cstdint>
#include <vector>

#include "screen_fit.h"

struct TKeyCap {
  int x = 0, y = 0, w = 0, h = 0; // screen pixels
  int code = 0;                   // the key it presses
  const char *label = "";
  const char *hint = ""; // a smaller second line
  bool hold = false;     // pressed only once held for kHoldMs
};

struct TCapsLayout {
  TScreenFit fit; // the frame's place, in what the caps leave of the screen
  std::vector<TKeyCap> caps;
};

// Escape ends the game at once: its cap asks for a press held this long.
constexpr std::uint32_t kHoldMs = 500;
// The smallest side of a cap in points (CSS pixels), about 9 mm.
constexpr int kCapPoints = 48;

// Where the frame and the caps go on a screen of screenW x screenH pixels
// with pixelsPerPoint pixels to a point: the number pad on one side of the
// frame and the save slots, Space, Enter and Escape on the other where the
// room beside it allows, else both in a band below a frame made smaller.
TCapsLayout LayOutKeyCaps(int frameW, int frameH, int screenW, int screenH, double pixelsPerPoint);

// The cap at screen pixel (x, y), or -1.
int CapAt(const TCapsLayout &layout, int x, int y);

// What a game controller adds to the caps: a highlighted cap (-1 none) and
// the pad's buttons listed beside them.
struct TPadMarks {
  int highlight = -1;
  bool legend = false;
};

// Draws the caps into a screen of layout.fit.screenW x screenH pixels
// (0xAARRGGBB); pressed[i] lights cap i. Pixels outside the caps (and the
// pad's list) stay.
void DrawKeyCaps(const TCapsLayout &layout, const std::vector<bool> &pressed, std::uint32_t *screen,
                 const TPadMarks &pad = {});

// The whole screen: black, the frame scaled into its place, and the caps.
void ComposeScreen(const TCapsLayout &layout, const std::vector<bool> &pressed,
                   const std::uint32_t *frame, std::vector<std::uint32_t> &screen,
                   const TPadMarks &pad = {});
