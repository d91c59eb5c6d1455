// The keyboard's keys as the game's key codes (the Windows virtual-key codes),
// and the keys the window keeps for itself.
#pragma once

#include <SDL.h>

#include <vector>

// The key code of a key, or 0 when the key has none (it then sends no event).
// Letters and punctuation follow the keyboard layout (sym), and so do the
// keys that type a digit, Enter, Escape, Backspace, Tab, Space or Delete
// wherever they sit (a virtual keyboard's positions are its own); every
// other key, the main-row digits of layouts that type signs there among
// them, is known by its position (scancode).
int KeyCodeFromSdl(SDL_Scancode scancode, SDL_Keycode sym);

// Alt+Enter belongs to the window (it switches the full screen): its Enter,
// pressed, repeated and released, never reaches the game. Alt and any other
// key pass as they are.
class TAltEnter {
public:
  enum class TVerdict { ToGame, Switch, Swallow };
  // What becomes of one key event: the game's, the switch, or nobody's.
  TVerdict Take(const SDL_KeyboardEvent &key);

private:
  std::vector<SDL_Scancode> held_; // Enters pressed with Alt, until released
};
