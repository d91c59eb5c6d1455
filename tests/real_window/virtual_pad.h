// Virtual game controllers for the window tests, attached inside the game's
// own process (SDL sees no other) and fed by lines on the standard input:
//   attach P | detach P | button P NAME 0|1 | axis P x|y VALUE
// P numbers the test's pads from 1; NAME: a b x y start up down left right.
#pragma once

// Starts reading the standard input.
void StartVirtualPads();
// On the game's thread, from the probe's observers: applies the next
// command (one a call, so that the game's pump sees every change), and
// reports "pad P taken" / "pad P let go" once the game has opened or closed
// the controller.
void FeedVirtualPads(void (*report)(const char *line));
