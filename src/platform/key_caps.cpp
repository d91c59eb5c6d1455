// Laying out and drawing the on-screen key caps (see key_caps.h).
#include "key_caps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "font.h"

namespace {

// One cap of a block of 3 x 4 cells: column, row, width in cells.
struct TCell {
  // Cells count from the block's top left, and a cap is span cells wide: a span of 3 fills a whole
  // row, as the 0 key, Space and Enter do.
  int column, row, span;
  int code;
  const char *label;
  const char *hint;
  // Copied into TKeyCap::hold. In these tables only the Escape cell sets it, and DrawKeyCaps draws
  // a holding cap's hint in the highlight colour.
  bool hold;
};

// The digits as a number pad.
constexpr TCell kPad[] = {
    {0, 0, 1, '7', "7", "", false}, {1, 0, 1, '8', "8", "", false}, {2, 0, 1, '9', "9", "", false},
    {0, 1, 1, '4', "4", "", false}, {1, 1, 1, '5', "5", "", false}, {2, 1, 1, '6', "6", "", false},
    {0, 2, 1, '1', "1", "", false}, {1, 2, 1, '2', "2", "", false}, {2, 2, 1, '3', "3", "", false},
    {0, 3, 3, '0', "0", "", false},
};
// The five save slots, then Escape, Space and Enter.
constexpr TCell kKeys[] = {
    {0, 0, 1, 'Q', "Q", "save1", false}, {1, 0, 1, 'W', "W", "save2", false},
    {2, 0, 1, 'E', "E", "save3", false}, {0, 1, 1, 'R', "R", "save4", false},
    {1, 1, 1, 'T', "T", "save5", false}, {2, 1, 1, 27, "Esc", "hold", true},
    {0, 2, 3, 32, "Space", "", false},   {0, 3, 3, 13, "Enter", "", false},
};

// LayOutKeyCaps sizes both blocks and limits the cap size by these counts, so every TCell in the
// tables must lie inside 3 x 4 cells.
constexpr int kColumns = 3, kRows = 4;

// Appends one cap per cell in table order, so cap indices run through the first block placed and
// then the second. A pitch is one cap plus one gap, and a span of n is n pitches less one gap
// wide: with cap 48 and gap 6, Space is 3*54-6 = 156 pixels, as wide as three caps and their two
// gaps.
void placeBlock(const TCell *cells, std::size_t count, int left, int top, int cap, int gap,
                std::vector<TKeyCap> &out) {
  const int pitch = cap + gap;
  for (std::size_t i = 0; i < count; ++i) {
    const TCell &c = cells[i];
    TKeyCap k;
    k.x = left + c.column * pitch;
    k.y = top + c.row * pitch;
    k.w = c.span * pitch - gap;
    k.h = cap;
    k.code = c.code;
    k.label = c.label;
    k.hint = c.hint;
    k.hold = c.hold;
    out.push_back(k);
  }
}

// The frame fitted into a part of the screen.
TScreenFit fitInto(int frameW, int frameH, int screenW, int screenH, int x, int y, int w, int h) {
  // FitFrame never gets a zero or negative region, even where the caps leave none. The fit is then
  // moved into the region and given the whole screen's size, which the drawing functions use as
  // the buffer's size.
  TScreenFit fit = FitFrame(frameW, frameH, std::max(w, 1), std::max(h, 1));
  fit.x += x;
  fit.y += y;
  fit.screenW = std::max(screenW, 1);
  fit.screenH = std::max(screenH, 1);
  return fit;
}

// Pixels are row-major with a stride of screenW; the size_t cast keeps y*screenW out of int
// arithmetic.
std::uint32_t *pixelAt(std::uint32_t *screen, int screenW, int x, int y) {
  return screen + static_cast<std::size_t>(y) * screenW + x;
}

void fillRect(std::uint32_t *screen, int screenW, int screenH, int x, int y, int w, int h,
              std::uint32_t color) {
  // Clamping drops whatever lies off an edge. A rectangle wholly off one side clamps to zero width
  // or height and draws nothing.
  const int x0 = std::clamp(x, 0, screenW), x1 = std::clamp(x + w, 0, screenW);
  const int y0 = std::clamp(y, 0, screenH), y1 = std::clamp(y + h, 0, screenH);
  for (int j = y0; j < y1; ++j)
    std::fill(pixelAt(screen, screenW, x0, j), pixelAt(screen, screenW, x1, j), color);
}

// Text in the built-in font, each font pixel scale x scale screen pixels.
void drawText(std::uint32_t *screen, int screenW, int screenH, const char *text, int x, int y,
              int scale, std::uint32_t color) {
  // Every byte advances 8*scale pixels, including one outside the font's range, which is skipped
  // and leaves a blank that wide.
  for (const char *p = text; *p != '\0'; ++p, x += 8 * scale) {
    const int glyph = static_cast<unsigned char>(*p) - TImageFont::kFirstCode;
    if (glyph < 0 || glyph >= TImageFont::kGlyphCount)
      continue;
    for (int row = 0; row < 16; ++row) {
      // The bitmap is stored row by row across all glyphs: row r of glyph g is byte
      // r*kGlyphCount+g. Bit 0 is the leftmost column.
      const std::uint8_t bits =
          kBuiltinFontBitmap[static_cast<std::size_t>(row) * TImageFont::kGlyphCount + glyph];
      for (int column = 0; column < 8; ++column)
        if ((bits >> column) & 1)
          fillRect(screen, screenW, screenH, x + column * scale, y + row * scale, scale, scale,
                   color);
    }
  }
}

// Matches drawText's advance of 8*scale per byte: "Space" at scale 2 is 80 pixels.
int textWidth(const char *text, int scale) {
  return static_cast<int>(std::strlen(text)) * 8 * scale;
}
} // namespace

TCapsLayout LayOutKeyCaps(int frameW, int frameH, int screenW, int screenH, double pixelsPerPoint) {
  TCapsLayout layout;
  screenW = std::max(screenW, 1);
  screenH = std::max(screenH, 1);
  // A ratio that is zero, negative or not finite counts as 1. It is capped at 64, so caps start
  // between 48 and 3072 pixels.
  const double ratio = pixelsPerPoint > 0 && std::isfinite(pixelsPerPoint) ? pixelsPerPoint : 1.0;
  // The next line shrinks this to what the screen allows, with a floor of 8. For a 480x800 screen
  // at ratio 2: 96 becomes min(96, 800*8/37 = 172, 480*8/54 = 71) = 71.
  int cap = static_cast<int>(std::lround(kCapPoints * std::min(ratio, 64.0)));
  // A screen too small for caps of that size gets the largest that fit.
  cap = std::max(8, std::min({cap, screenH * 8 / (9 * kRows + 1), screenW * 8 / (18 * kColumns)}));
  // A gap is an eighth of a cap, and at least 1. With cap 71: gap 8, pitch 79, a block 3*79-8 =
  // 229 wide and 4*79-8 = 308 tall.
  const int gap = std::max(1, cap / 8);
  const int pitch = cap + gap;
  const int blockW = kColumns * pitch - gap, blockH = kRows * pitch - gap;
  const int side = blockW + 2 * gap; // the room one block needs beside the frame
  const int band = blockH + 2 * gap; // the room both need below it

  // Beside the frame, one block on each side; or both in a band below.
  const TScreenFit besides =
      fitInto(frameW, frameH, screenW, screenH, side, 0, screenW - 2 * side, screenH);
  // The band layout keeps the full width and gives up band rows at the bottom.
  const TScreenFit below = fitInto(frameW, frameH, screenW, screenH, 0, 0, screenW, screenH - band);
  // The sides need some width left between the two columns and room for a block's height. They win
  // when the frame fits at least as wide there as above the band, so ties go to the sides.
  const bool sideRoom = screenW - 2 * side > 0 && blockH <= screenH;
  if (sideRoom && besides.w >= below.w) {
    layout.fit = besides;
    // Both blocks are centred vertically on the whole screen, independent of where the frame sits.
    const int top = (screenH - blockH) / 2;
    const int rightFrom = besides.x + besides.w;
    // The pad block is centred in the strip left of the fitted frame, and the keys block in the
    // strip right of it.
    placeBlock(kPad, std::size(kPad), (besides.x - blockW) / 2, top, cap, gap, layout.caps);
    placeBlock(kKeys, std::size(kKeys), rightFrom + (screenW - rightFrom - blockW) / 2, top, cap,
               gap, layout.caps);
  } else {
    layout.fit = below;
    // The band starts under the fitted frame, not at screenH - band, because the fit may end
    // higher. The blocks are centred in whatever lies below, each in one half of the width.
    const int bandTop = below.y + below.h;
    const int top = bandTop + (screenH - bandTop - blockH) / 2;
    const int half = screenW / 2;
    placeBlock(kPad, std::size(kPad), (half - blockW) / 2, top, cap, gap, layout.caps);
    placeBlock(kKeys, std::size(kKeys), half + (screenW - half - blockW) / 2, top, cap, gap,
               layout.caps);
  }
  return layout;
}

// Right and bottom edges are exclusive, so a point in a gap between caps finds no cap. The first
// cap in layout order that contains the point wins.
int CapAt(const TCapsLayout &layout, int x, int y) {
  for (std::size_t i = 0; i < layout.caps.size(); ++i) {
    const TKeyCap &k = layout.caps[i];
    if (x >= k.x && x < k.x + k.w && y >= k.y && y < k.y + k.h)
      return static_cast<int>(i);
  }
  return -1;
}

namespace {
// What each of the pad's buttons does, a line each.
constexpr const char *kPadLegend[] = {
    "Pad:",           "Stick  pointer", "D-pad  one cell", "A  click",
    "B  right click", "X  Space",       "Y  Enter",        "Start  these keys",
    "On the keys:",   "D-pad  choose",  "A  press",
};

// The pad's list below the caps on the right (or above them where there is
// no room below), in the plain font, its lines as wide as the caps allow.
void drawPadLegend(const TCapsLayout &layout, std::uint32_t *screen) {
  const int screenW = layout.fit.screenW, screenH = layout.fit.screenH;
  // Only the caps after the kPad ones place the legend. Without any there is nothing to measure,
  // so nothing is drawn.
  if (layout.caps.size() <= std::size(kPad))
    return;
  // This is the bounding box of the keys block, started from inverted extremes.
  int left = screenW, right = 0, top = screenH, bottom = 0;
  for (std::size_t i = std::size(kPad); i < layout.caps.size(); ++i) {
    const TKeyCap &k = layout.caps[i];
    left = std::min(left, k.x);
    right = std::max(right, k.x + k.w);
    top = std::min(top, k.y);
    bottom = std::max(bottom, k.y + k.h);
  }
  std::size_t widest = 0;
  for (const char *line : kPadLegend)
    widest = std::max(widest, std::strlen(line));
  // The scale is the largest that lets the widest line fit the block's width. The widest line,
  // "Start  these keys", is 17 characters or 136 pixels a scale, so a 229-wide block gets scale 1.
  const int scale = std::max(1, (right - left) / static_cast<int>(8 * widest));
  // Each line is the font's 16 rows plus 2 rows of spacing.
  const int lineH = 18 * scale;
  const int height = static_cast<int>(std::size(kPadLegend)) * lineH;
  // The gap is a quarter of a cap's height, taken from cap 0 since all caps share one height, and
  // at least 4.
  const int gap = std::max(4, (layout.caps[0].h) / 4);
  int y = bottom + gap;
  // The legend goes above the block when below it would pass the screen's bottom. When above would
  // pass the top as well, it is dropped.
  if (y + height > screenH)
    y = top - gap - height;
  if (y < 0)
    return; // no room: the caps alone
  // A line ending in ':' is a heading, drawn in the highlight colour; every line is non-empty.
  for (const char *line : kPadLegend) {
    drawText(screen, screenW, screenH, line, left, y, scale,
             line[std::strlen(line) - 1] == ':' ? 0xFFFFC040u : 0xFFB0B0B0u);
    y += lineH;
  }
}

// The outline is t thick and lies just outside the cap. The top and bottom bars are 2t longer, so
// they also fill the corners.
void drawHighlight(const TKeyCap &k, std::uint32_t *screen, int screenW, int screenH) {
  const int t = std::max(2, k.h / 16);
  const std::uint32_t color = 0xFFFFC040u;
  fillRect(screen, screenW, screenH, k.x - t, k.y - t, k.w + 2 * t, t, color);
  fillRect(screen, screenW, screenH, k.x - t, k.y + k.h, k.w + 2 * t, t, color);
  fillRect(screen, screenW, screenH, k.x - t, k.y, t, k.h, color);
  fillRect(screen, screenW, screenH, k.x + k.w, k.y, t, k.h, color);
}
} // namespace

void DrawKeyCaps(const TCapsLayout &layout, const std::vector<bool> &pressed, std::uint32_t *screen,
                 const TPadMarks &pad) {
  const int screenW = layout.fit.screenW, screenH = layout.fit.screenH;
  for (std::size_t i = 0; i < layout.caps.size(); ++i) {
    const TKeyCap &k = layout.caps[i];
    const bool down = i < pressed.size() && pressed[i];
    // A border-coloured rectangle is drawn first, then the face inset by edge pixels. A pressed
    // cap gets lighter colours for both.
    const int edge = std::max(1, k.h / 32);
    fillRect(screen, screenW, screenH, k.x, k.y, k.w, k.h, down ? 0xFFC0C0C0u : 0xFF707070u);
    fillRect(screen, screenW, screenH, k.x + edge, k.y + edge, k.w - 2 * edge, k.h - 2 * edge,
             down ? 0xFF808080u : 0xFF282828u);
    // The label's scale is h/48, at least 1, and the hint's is half that, also at least 1. The
    // label and hint are centred as one block vertically and each on its own horizontally. For h
    // 71: both scales are 1, textH is 32, and top is y + 19.
    const int scale = std::max(1, k.h / 48);
    const int hintScale = std::max(1, scale / 2);
    const bool hasHint = k.hint[0] != '\0';
    const int textH = 16 * scale + (hasHint ? 16 * hintScale : 0);
    const int top = k.y + (k.h - textH) / 2;
    drawText(screen, screenW, screenH, k.label, k.x + (k.w - textWidth(k.label, scale)) / 2, top,
             scale, 0xFFFFFFFFu);
    if (hasHint)
      drawText(screen, screenW, screenH, k.hint, k.x + (k.w - textWidth(k.hint, hintScale)) / 2,
               top + 16 * scale, hintScale, k.hold ? 0xFFFFC040u : 0xFFB0B0B0u);
  }
  // The highlight is drawn after every cap so that no cap covers it. An index outside the caps,
  // such as -1, draws nothing.
  if (pad.highlight >= 0 && pad.highlight < static_cast<int>(layout.caps.size()))
    drawHighlight(layout.caps[static_cast<std::size_t>(pad.highlight)], screen, screenW, screenH);
  if (pad.legend)
    drawPadLegend(layout, screen);
}

void ComposeScreen(const TCapsLayout &layout, const std::vector<bool> &pressed,
                   const std::uint32_t *frame, std::vector<std::uint32_t> &screen,
                   const TPadMarks &pad) {
  const TScreenFit &fit = layout.fit;
  // The buffer is resized to the whole screen and filled opaque black, which stays wherever
  // neither frame nor caps draw.
  screen.assign(static_cast<std::size_t>(fit.screenW) * fit.screenH, 0xFF000000u);
  // The frame is scaled in only when its fitted rectangle lies wholly on the screen; otherwise the
  // screen holds only black and the caps.
  if (fit.x >= 0 && fit.y >= 0 && fit.x + fit.w <= fit.screenW && fit.y + fit.h <= fit.screenH) {
    TFrameScaler scaler;
    scaler.Prepare(fit);
    scaler.Scale(frame, pixelAt(screen.data(), fit.screenW, fit.x, fit.y), fit.screenW);
  }
  // The caps go on after the frame, so where they meet, the caps are drawn on top.
  DrawKeyCaps(layout, pressed, screen.data(), pad);
}
