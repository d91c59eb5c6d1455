// The real window's game controllers: SDL's pads, taken and let go as they
// are plugged in and pulled out, through the platform's pad input.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/backend.h"
#include "platform/gamepad.h"
#include "platform/touch.h"

class TSdlGamepad {
public:
  // keys: the touch's caps, which a pad shows and presses too.
  explicit TSdlGamepad(TTouchInput &keys) : input(keys) {}

  // After the video: pads plugged in already arrive as events (SDL_Quit
  // lets them go).
  void Start();
  void SetFrame(int w, int h) { input.SetFrame(w, h); }
  void PointerSeen(int x, int y) { input.PointerSeen(x, y); }

  // Takes SDL's controller events; true when the event was one.
  bool Translate(const SDL_Event &event, std::vector<TBackendEvent> &out);
  // Time passes for the stick and a held Escape cap.
  void Tick(std::vector<TBackendEvent> &out);

private:
  TGamepadInput input;
  std::vector<SDL_GameController *> open;
  bool started = false;
};
