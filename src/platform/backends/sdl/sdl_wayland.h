// What only a Wayland session asks of the real window, asked of SDL at run time.
#pragma once

#include <SDL.h>

// SDL talks to a Wayland compositor (not to X, nor to XWayland).
bool OnWayland();

// The window's connection to the compositor is broken: the compositor ended
// or dropped this client. False on other systems and while it stands.
bool WaylandDisplayGone(SDL_Window *window);

// SDL's keyboard look-ups on Wayland reach the program's guard around them:
// the guard is what the program's symbols answer to their names, and the
// code at sdlCode (SDL's, in whatever library or program holds it) needs
// libxkbcommon by link, so its calls go through those symbols. An SDL that
// loads libxkbcommon itself asks the library alone and passes the guard by.
bool KeyboardGuardReachedFrom(const void *sdlCode);

// On Wayland, once: one line on the error stream when SDL passes the guard
// by; the game plays on. Nothing elsewhere.
void WarnWhenKeyboardUnguarded();
