// Virtual game controllers fed from the standard input (see virtual_pad.h).
#include "virtual_pad.h"

#include <SDL.h>

#include <cstdio>
#include <deque>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace {
// Guards only the command queue, which the reader thread fills and FeedVirtualPads empties.
std::mutex lock;
// Lines from standard input, oldest first.
std::deque<std::string> commands;

struct TVirtualPad {
  SDL_Joystick *joystick = nullptr;
  // -1 until an attach opens the joystick.
  SDL_JoystickID id = -1;
  int deviceIndex = -1;
  // Compared with what SDL reports on each feed, so the change is reported once.
  bool taken = false; // the game has the controller open
  bool attached = false;
};
// Keyed by the pad number a command names; pads[p] makes an entry with the defaults on first
// mention, even for a command that fails.
std::map<int, TVirtualPad> pads;

// Maps a command's button name to an SDL controller button, or -1 for an unknown name.
int buttonNamed(const std::string &name) {
  static const std::map<std::string, int> names = {
      {"a", SDL_CONTROLLER_BUTTON_A},
      {"b", SDL_CONTROLLER_BUTTON_B},
      {"x", SDL_CONTROLLER_BUTTON_X},
      {"y", SDL_CONTROLLER_BUTTON_Y},
      {"start", SDL_CONTROLLER_BUTTON_START},
      {"up", SDL_CONTROLLER_BUTTON_DPAD_UP},
      {"down", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
      {"left", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
      {"right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
  };
  auto it = names.find(name);
  return it == names.end() ? -1 : it->second;
}

void say(void (*report)(const char *), const std::string &line) {
  report((line + "\n").c_str());
}

void applyCommand(const std::string &command, void (*report)(const char *)) {
  // A command reads as a verb, a pad number, and for button and axis a name and a value; if the
  // number cannot be read, p becomes 0.
  std::istringstream words(command);
  std::string verb, name;
  int p = 0, value = 0;
  words >> verb >> p;
  TVirtualPad &pad = pads[p];
  if (verb == "attach") {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Declaring every controller axis and button lets SDL treat the device as a full game
    // controller.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Drayvane test pad";
    // Gives the new device's index, or a negative value on failure, which skips the open.
    pad.deviceIndex = SDL_JoystickAttachVirtualEx(&desc);
    pad.joystick = pad.deviceIndex >= 0 ? SDL_JoystickOpen(pad.deviceIndex) : nullptr;
    if (pad.joystick == nullptr) {
      say(report, std::string("pad not attached: ") + SDL_GetError());
      return;
    }
    // The instance id is what FeedVirtualPads uses to ask whether the game has opened the
    // controller.
    pad.id = SDL_JoystickInstanceID(pad.joystick);
    pad.attached = true;
  } else if (verb == "detach") {
    if (pad.joystick != nullptr)
      SDL_JoystickClose(pad.joystick);
    pad.joystick = nullptr;
    // Called with the stored index even when no joystick was opened, and the pad's id is kept.
    SDL_JoystickDetachVirtual(pad.deviceIndex);
    pad.attached = false;
  } else if (verb == "button" && (words >> name >> value) && buttonNamed(name) >= 0) {
    // The value is cast to Uint8, so a button is pressed by 1 and released by 0.
    SDL_JoystickSetVirtualButton(pad.joystick, buttonNamed(name), static_cast<Uint8>(value));
  } else if (verb == "axis" && (words >> name >> value) && (name == "x" || name == "y")) {
    // Only the left stick moves; the value is cast to Sint16, so values outside -32768 to 32767
    // wrap.
    SDL_JoystickSetVirtualAxis(pad.joystick,
                               name == "x" ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_LEFTY,
                               static_cast<Sint16>(value));
  } else {
    // Anything else, including a button with an unknown name or a missing value, is reported and
    // changes nothing.
    say(report, "pad command not understood: " + command);
  }
}
} // namespace

// The reader thread is detached and runs until standard input ends; it must start before
// FeedVirtualPads can find any command.
void StartVirtualPads() {
  std::thread([] {
    for (std::string line; std::getline(std::cin, line);) {
      // A trailing carriage return is dropped, so lines ending in CRLF read the same as LF.
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      const std::lock_guard<std::mutex> guard(lock);
      commands.push_back(line);
    }
  }).detach();
}

// Applies at most one command per call, so commands spread over successive calls from the game's
// frames and waits.
void FeedVirtualPads(void (*report)(const char *)) {
  std::string command;
  {
    // The command is copied out under the lock and applied after it is released, so the reader is
    // never blocked behind SDL calls.
    const std::lock_guard<std::mutex> guard(lock);
    if (!commands.empty()) {
      command = commands.front();
      commands.pop_front();
    }
  }
  // An empty line is taken off the queue without a report.
  if (!command.empty())
    applyCommand(command, report);
  for (auto &[number, pad] : pads) {
    // A pad counts as open when it has an instance id and SDL has a game controller for it.
    const bool open = pad.id >= 0 && SDL_GameControllerFromInstanceID(pad.id) != nullptr;
    if (open != pad.taken) {
      pad.taken = open;
      say(report, "pad " + std::to_string(number) + (open ? " taken" : " let go"));
    }
  }
}
