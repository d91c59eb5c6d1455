// The real window's game controllers: SDL's pads, taken and let go as they
// are plugged in and pulled out, through the platform's pad input.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/backend.h"
#include "platform/gamepad.h"
#include "platform/screen_fit.h"
#include "platform/touch.h"

class TSdlGamepad {
public:
  // keys: the touch's caps, which a pad shows and presses too.
  explicit TSdlGamepad(TTouchInput &keys) : input(keys) {}

  // After the video: pads plugged in already arrive as events (SDL_Quit
  // lets them go).
  void Start();
  void SetFrame(int w, int h) { input.SetFrame(w, h); }
  // The window whose system pointer follows the pads, the frame's place in
  // it, and its output pixels per window unit.
  void SetWindow(SDL_Window *window, const TScreenFit &fit, double pixelsPerUnitX,
                 double pixelsPerUnitY);

  // Takes SDL's controller events, and the mouse motion that only echoes a
  // pad's move of the system pointer (as the very frame pixel, which a
  // reduced frame may not give back from the screen's place); true when it
  // took the event.
  bool Translate(const SDL_Event &event, std::vector<TBackendEvent> &out);
  // The events from `from` on are the game's: a pad goes on from wherever
  // they leave the pointer.
  void Saw(const std::vector<TBackendEvent> &out, std::size_t from);
  // Time passes for the stick and a held Escape cap.
  void Tick(std::vector<TBackendEvent> &out);

private:
  TGamepadInput input;
  std::vector<SDL_GameController *> open;
  bool started = false;
  SDL_Window *window = nullptr;
  TScreenFit fit;
  double unitsX = 1, unitsY = 1; // window units per output pixel
  // The last place the system pointer was moved to for a pad, in window
  // units, and the frame pixel it stands for.
  bool warped = false;
  int warpX = 0, warpY = 0, frameX = 0, frameY = 0;

  bool take(const SDL_Event &event, std::vector<TBackendEvent> &out);
  void follow(const std::vector<TBackendEvent> &out, std::size_t from);
};
