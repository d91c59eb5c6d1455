// The real window's touch: SDL's fingers through the platform's touch, and
// the key caps drawn over the screen around the frame.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/backend.h"
#include "platform/touch.h"

class TSdlTouch {
public:
  // The window's output of outW x outH pixels, pixelsPerPoint to a point.
  void SetScreen(int frameW, int frameH, int outW, int outH, double pixelsPerPoint);
  const TScreenFit &Fit() const { return input.Fit(); }
  bool CapsShown() const { return input.CapsShown(); }
  TTouchInput &Keys() { return input; } // the caps a game controller works too

  // Takes SDL's touch and keyboard events; true when the event was touch,
  // or a mouse event SDL made from touch, which the game must not see twice.
  bool Translate(const SDL_Event &event, std::vector<TBackendEvent> &out);
  // Time passes for a held cap; true when the screen must be drawn again.
  bool Tick(std::vector<TBackendEvent> &out);
  // Draws the caps over the screen (after the frame), when they show.
  void Draw(SDL_Renderer *renderer);
  void Forget(); // the renderer's textures are gone

private:
  TTouchInput input;
  int outW = 0, outH = 0;
  int frameWidth = 0, frameHeight = 0;
  SDL_Texture *caps = nullptr;
  bool capsStale = true;
  std::vector<std::uint32_t> pixels;
};
