// How a window test asks the game probe for the next frame it presents: a
// signal where the system has one for it (one file per system).
#pragma once

// Calls ask from a signal handler whenever a frame is asked for.
void WhenAFrameIsAsked(void (*ask)(int));
