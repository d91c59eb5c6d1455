// SDL's game controllers to the platform's pad input (see sdl_gamepad.h).
#include "sdl_gamepad.h"

#include <algorithm>

namespace {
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

int idOf(SDL_GameController *pad) {
  return static_cast<int>(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)));
}
} // namespace

void TSdlGamepad::Start() {
  if (started)
    return;
  started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

bool TSdlGamepad::Translate(const SDL_Event &event, std::vector<TBackendEvent> &out) {
  switch (event.type) {
  case SDL_CONTROLLERDEVICEADDED: {
    // which: the device's index; from here on it goes by its instance id.
    SDL_GameController *pad = SDL_GameControllerOpen(event.cdevice.which);
    if (pad == nullptr)
      return true;
    const int id = idOf(pad);
    if (std::any_of(open.begin(), open.end(),
                    [id](SDL_GameController *p) { return idOf(p) == id; }))
      SDL_GameControllerClose(pad); // announced twice: SDL counts the opens
    else
      open.push_back(pad);
    input.Attach(id);
    return true;
  }
  case SDL_CONTROLLERDEVICEREMOVED: {
    const int id = event.cdevice.which;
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
    if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
      input.Axis(event.caxis.which, kPadAxisX, event.caxis.value);
    else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
      input.Axis(event.caxis.which, kPadAxisY, event.caxis.value);
    return true;
  default:
    return false;
  }
}

void TSdlGamepad::Tick(std::vector<TBackendEvent> &out) {
  input.Tick(SDL_GetTicks(), out);
}
