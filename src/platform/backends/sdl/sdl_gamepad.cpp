// SDL's game controllers to the platform's pad input (see sdl_gamepad.h).
#include "sdl_gamepad.h"

#include <algorithm>

namespace {
// Maps SDL controller buttons to TPadButton values as an int. Any other button gives -1, and take
// then drops it while still reporting the event as taken.
int buttonOf(Uint8 button) {
  switch (button) {
  case SDL_CONTROLLER_BUTTON_A:
    return static_cast<int>(TPadButton::A);
  case SDL_CONTROLLER_BUTTON_B:
    return static_cast<int>(TPadButton::B);
  case SDL_CONTROLLER_BUTTON_X:
    return static_cast<int>(TPadButton::X);
  case SDL_CONTROLLER_BUTTON_Y:
    return static_cast<int>(TPadButton::Y);
  case SDL_CONTROLLER_BUTTON_START:
    return static_cast<int>(TPadButton::Start);
  case SDL_CONTROLLER_BUTTON_DPAD_UP:
    return static_cast<int>(TPadButton::Up);
  case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
    return static_cast<int>(TPadButton::Down);
  case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
    return static_cast<int>(TPadButton::Left);
  case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
    return static_cast<int>(TPadButton::Right);
  default:
    return -1;
  }
}

// Gives the instance id of the pad's joystick. Pads in `open` are matched by this id, since
// removal and button events carry it rather than the device index.
int idOf(SDL_GameController *pad) {
  return static_cast<int>(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)));
}
} // namespace

void TSdlGamepad::Start() {
  if (started)
    return;
  // Only a successful init sets started, so a failed Start can be retried.
  started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void TSdlGamepad::SetWindow(SDL_Window *w, const TScreenFit &f, double pixelsPerUnitX,
                            double pixelsPerUnitY) {
  window = w;
  fit = f;
  // Inverts the pixels-per-unit ratio: 2 output pixels per window unit gives 0.5 units per pixel.
  // A zero or negative ratio falls back to 1.
  unitsX = pixelsPerUnitX > 0 ? 1 / pixelsPerUnitX : 1;
  unitsY = pixelsPerUnitY > 0 ? 1 / pixelsPerUnitY : 1;
}

// The system's pointer goes where a pad moved the game's, so that it stays
// in view and the mouse goes on from there.
void TSdlGamepad::follow(const std::vector<TBackendEvent> &out, std::size_t from) {
  // Scans backward from the end down to `from`, so only the last new PointerMove moves the system
  // pointer.
  for (std::size_t i = out.size(); i-- > from;)
    if (out[i].kind == TEventKind::PointerMove) {
      // Without a window nothing is warped, and warped keeps its earlier value.
      if (window == nullptr)
        return;
      warped = true;
      frameX = out[i].x;
      frameY = out[i].y;
      // For example, if fit places frame pixel 400 at output pixel 400 and unitsX is 0.5, warpX is
      // 200.
      warpX = static_cast<int>(fit.ScreenX(frameX) * unitsX);
      warpY = static_cast<int>(fit.ScreenY(frameY) * unitsY);
      SDL_WarpMouseInWindow(window, warpX, warpY);
      return;
    }
}

void TSdlGamepad::Saw(const std::vector<TBackendEvent> &out, std::size_t from) {
  for (std::size_t i = from; i < out.size(); ++i)
    if (out[i].kind == TEventKind::PointerMove)
      input.PointerSeen(out[i].x, out[i].y);
}

void TSdlGamepad::Tick(std::vector<TBackendEvent> &out) {
  // Everything appended past `from` comes from this tick, and follow looks only at that part.
  const std::size_t from = out.size();
  input.Tick(SDL_GetTicks(), out);
  follow(out, from);
}

bool TSdlGamepad::Translate(const SDL_Event &event, std::vector<TBackendEvent> &out) {
  const std::size_t from = out.size();
  const bool taken = take(event, out);
  if (event.type != SDL_MOUSEMOTION) // an echo goes nowhere new
    follow(out, from);
  return taken;
}

bool TSdlGamepad::take(const SDL_Event &event, std::vector<TBackendEvent> &out) {
  switch (event.type) {
  case SDL_MOUSEMOTION: {
    // Only the first motion after a warp is compared, because warped is cleared on every motion. A
    // motion elsewhere is left to the caller as ordinary mouse input.
    const bool echo = warped && event.motion.x == warpX && event.motion.y == warpY;
    warped = false;
    if (!echo)
      return false;
    TBackendEvent e;
    e.kind = TEventKind::PointerMove;
    // The stored frame pixel is reported rather than the motion's position mapped back, so the
    // game sees exactly the pixel the pad chose.
    e.x = frameX;
    e.y = frameY;
    out.push_back(e);
    return true;
  }
  case SDL_CONTROLLERDEVICEADDED: {
    // which: the device's index; from here on it goes by its instance id.
    SDL_GameController *pad = SDL_GameControllerOpen(event.cdevice.which);
    // A pad that fails to open still counts as taken, so the caller does not handle the event.
    if (pad == nullptr)
      return true;
    const int id = idOf(pad);
    if (std::any_of(open.begin(), open.end(),
                    [id](SDL_GameController *p) { return idOf(p) == id; }))
      SDL_GameControllerClose(pad); // announced twice: SDL counts the opens
    else
      open.push_back(pad);
    // Attach runs even for a duplicate announcement.
    input.Attach(id);
    return true;
  }
  case SDL_CONTROLLERDEVICEREMOVED: {
    const int id = event.cdevice.which;
    // Detach runs first and may append events; the pad is closed only afterwards.
    input.Detach(id, out);
    auto it = std::find_if(open.begin(), open.end(),
                           [id](SDL_GameController *p) { return idOf(p) == id; });
    if (it != open.end()) {
      SDL_GameControllerClose(*it);
      open.erase(it);
    }
    return true;
  }
  case SDL_CONTROLLERBUTTONDOWN:
  case SDL_CONTROLLERBUTTONUP: {
    const int button = buttonOf(event.cbutton.button);
    if (button >= 0)
      input.Button(event.cbutton.which, static_cast<TPadButton>(button),
                   event.type == SDL_CONTROLLERBUTTONDOWN, SDL_GetTicks(), out);
    return true;
  }
  case SDL_CONTROLLERAXISMOTION:
    // Only the left stick's two axes reach the input. Other axes are taken and dropped.
    if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
      input.Axis(event.caxis.which, kPadAxisX, event.caxis.value);
    else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
      input.Axis(event.caxis.which, kPadAxisY, event.caxis.value);
    return true;
  default:
    // Returning false leaves every other event to the caller.
    return false;
  }
}
