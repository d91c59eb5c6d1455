// Touch for every system: fingers on the screen become the game's clicks
// and, on the key caps, its keys; and when the caps show at all.
#pragma once

#include <cstdint>
#include <vector>

#include "backend.h"
#include "key_caps.h"

class TTouchInput {
public:
  // The screen the frame is shown on. touchFirst: the device has touch and
  // no fine pointer, so the caps show from the start.
  void SetScreen(int frameW, int frameH, int screenW, int screenH, double pixelsPerPoint,
                 bool touchFirst);

  bool CapsShown() const { return shown; }
  // Where the frame goes now: beside the caps while they show, else the
  // plain fit of the whole screen.
  const TScreenFit &Fit() const { return shown ? caps.fit : plain; }
  const TCapsLayout &Caps() const { return caps; }
  const std::vector<bool> &Pressed() const { return pressed; }
  // True once after anything drawn of the caps (or the frame's place) changed.
  bool TakeChanged();

  // Fingers, by an id of the backend's, at screen pixels; ms: the clock.
  // A finger on the frame is button 1 at the pixel under it, held while the
  // finger stays; on a cap it holds that cap's key.
  void FingerDown(long long id, int x, int y, std::uint32_t ms, std::vector<TBackendEvent> &out);
  void FingerMove(long long id, int x, int y, std::vector<TBackendEvent> &out);
  void FingerUp(long long id, std::vector<TBackendEvent> &out);
  // Time passes: a held Escape cap presses its key once held long enough.
  void Tick(std::uint32_t ms, std::vector<TBackendEvent> &out);
  // A real keyboard's key was typed: the caps go, and every finger with them.
  void KeyboardUsed(std::vector<TBackendEvent> &out);

  // For a game controller: the caps shown or hidden, a highlighted cap
  // (-1 none), a cap lit as pressed, and the pad's buttons shown beside the
  // caps while a pad is plugged in.
  void ShowCaps(bool show);
  int Highlight() const { return highlight; }
  void SetHighlight(int cap);
  void LightCap(int cap, bool lit);
  bool PadLegend() const { return padLegend; }
  void SetPadLegend(bool shown);

private:
  struct TFinger {
    long long id = 0;
    int cap = -1; // the cap under it; -1: the finger is the pointer; -2: neither
    int code = 0; // the cap's key
    std::uint32_t since = 0;
    bool keyDown = false;
  };
  TScreenFit plain;
  TCapsLayout caps;
  std::vector<bool> pressed;
  std::vector<TFinger> fingers;
  bool shown = false;
  bool changed = true;
  int highlight = -1;
  bool padLegend = false;

  TFinger *find(long long id);
  void pointerAt(int x, int y, std::vector<TBackendEvent> &out) const;
  void release(const TFinger &f, std::vector<TBackendEvent> &out);
};
