// A frame is asked for with SIGUSR1.
#include "frame_request.h"

#include <csignal>

void WhenAFrameIsAsked(void (*ask)(int)) {
  std::signal(SIGUSR1, ask);
}
