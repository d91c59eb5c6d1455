// Windows has no signal to ask with: its window tests take screenshots.
#include "frame_request.h"

void WhenAFrameIsAsked(void (*)(int)) {}
