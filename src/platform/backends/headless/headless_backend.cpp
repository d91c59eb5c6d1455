// The headless backend: presented frames to memory, scripted input, game time.
#include "headless_backend.h"

#include <cstdlib>

#include "platform/system/system.h"

// A single backend for the whole process, made on the first call; Backend() hands out this same
// object, so whatever a run sets up through Headless() is what the game's platform calls then
// reach.
THeadlessBackend &Headless() {
  static THeadlessBackend backend;
  return backend;
}

TBackend &Backend() {
  return Headless();
}

// Everything returns to the state of a fresh object except programFolder, which keeps the folder
// last set by SetProgramFolder.
void THeadlessBackend::Reset() {
  script.reset();
  nextEvent = 0;
  ticks = 0;
  sleptMs = 0;
  manualClock = false;
  manualMs = 0;
  open = false;
  fullScreen = false;
  hertz = 0;
  immediate.clear();
  presentLog.clear();
  sleepLog.clear();
  moveLog.clear();
  lastFrame.clear();
  hasScreen = false;
  touchInput = TTouchInput();
  // The pad input is built over the touch input, so it is rebuilt only after the touch input has
  // been replaced.
  padInput = TGamepadInput(touchInput);
  screen.clear();
  shown = {};
  presentHook = nullptr;
  outOfInputHook = nullptr;
}

void THeadlessBackend::SetScript(TScript s) {
  script = std::move(s);
  nextEvent = 0;
}

std::string THeadlessBackend::ProgramFolder() {
  if (!programFolder.empty())
    return programFolder;
  return RunningProgramFolder();
}

// The screen's size only reaches the touch input in OpenWindow, so this is called before the
// window is opened.
void THeadlessBackend::SetScreen(int w, int h, double pixelsPerPoint, bool touchOnly) {
  hasScreen = true;
  screenW = w;
  screenH = h;
  pointRatio = pixelsPerPoint;
  touchFirst = touchOnly;
  touchInput = TTouchInput();
  padInput = TGamepadInput(touchInput);
}

bool THeadlessBackend::OpenWindow(int width, int height, bool full, int hz) {
  if (hasScreen)
    touchInput.SetScreen(width, height, screenW, screenH, pointRatio, touchFirst);
  padInput.SetFrame(width, height);
  open = true;
  fullScreen = full;
  hertz = hz;
  return true;
}

void THeadlessBackend::CloseWindow() {
  open = false;
}

void THeadlessBackend::Present(const std::uint32_t *pixels, int width, int height,
                               bool inStepWithRefresh) {
  TPresentRecord record;
  record.index = static_cast<std::int64_t>(presentLog.size());
  record.inStepWithRefresh = inStepWithRefresh;
  record.atMs = Milliseconds();
  record.frame = frame();
  presentLog.push_back(record);
  // The frame is copied, so lastScreen can compose it after the caller's buffer has changed.
  lastFrame.assign(pixels, pixels + static_cast<std::size_t>(width) * height);
  if (hasScreen) {
    // The screen is composed only when asked for: most presents are never looked at.
    shown.layout = touchInput.Caps();
    shown.layout.fit = touchInput.Fit();
    if (!touchInput.CapsShown())
      shown.layout.caps.clear();
    shown.pressed = touchInput.Pressed();
    shown.marks = {touchInput.PadLegend() ? touchInput.Highlight() : -1, touchInput.PadLegend()};
    shown.stale = true;
  }
  if (presentHook)
    presentHook(pixels, width, height, record);
  // A present ends the frame: game time moves to the start of the next one.
  ticks = (ticks / kPollsPerFrame + 1) * kPollsPerFrame;
  checkOutOfInput();
}

// Without SetScreen, shown.stale is never set, so this returns the buffer unchanged, which Reset
// leaves empty.
const std::vector<std::uint32_t> &THeadlessBackend::lastScreen() {
  if (shown.stale)
    ComposeScreen(shown.layout, shown.pressed, lastFrame.data(), screen, shown.marks);
  shown.stale = false;
  return screen;
}

void THeadlessBackend::MovePointer(int x, int y) {
  moveLog.emplace_back(x, y);
  // Queued and delivered at the next PumpEvents, ahead of that poll's script events.
  immediate.push_back(TBackendEvent{TEventKind::PointerMove, 0, x, y});
}

void THeadlessBackend::PumpEvents(std::vector<TBackendEvent> &out) {
  // Each poll is a thousandth of a frame, so a loop that polls without presenting still reaches
  // later script frames.
  ++ticks;
  // The pads go on from wherever the pointer is, whoever moved it last.
  auto padsSee = [&](std::size_t from) {
    // Only the events appended from index from onward are shown to the pads, so earlier events are
    // not seen twice.
    for (std::size_t i = from; i < out.size(); ++i)
      if (out[i].kind == TEventKind::PointerMove)
        padInput.PointerSeen(out[i].x, out[i].y);
  };
  std::size_t from = out.size();
  out.insert(out.end(), immediate.begin(), immediate.end());
  immediate.clear();
  padsSee(from);
  if (script) {
    const std::int64_t now = frame();
    // Every event due by now is delivered, including any from frames the run skipped over, in the
    // script's order.
    while (nextEvent < script->events.size() && script->events[nextEvent].frame <= now) {
      from = out.size();
      take(script->events[nextEvent++].event, out);
      padsSee(from);
    }
  }
  // The touch and pad ticks come after the script's events, so they act on this poll's fingers and
  // buttons.
  if (hasScreen)
    touchInput.Tick(Milliseconds(), out);
  padInput.Tick(Milliseconds(), out);
  checkOutOfInput();
}

std::uint32_t THeadlessBackend::Milliseconds() {
  if (manualClock)
    return static_cast<std::uint32_t>(manualMs + sleptMs);
  // Game time at 60 frames a second, plus sleeps: at ticks 3000 and no sleeps, 3000 * 1000 / 60000
  // = 50 ms.
  return static_cast<std::uint32_t>(ticks * 1000 / (60 * kPollsPerFrame) + sleptMs);
}

void THeadlessBackend::SleepMilliseconds(std::uint32_t ms) {
  // Sleeps move only the clock and never the frame count, so the script's timing is the same
  // however long the game sleeps.
  sleepLog.push_back(ms);
  sleptMs += ms;
}

// Fingers go through the touch, as on a real screen; a key typed takes the caps away.
void THeadlessBackend::take(const TBackendEvent &e, std::vector<TBackendEvent> &out) {
  // Pad events feed the pad input only; whatever keys or clicks it makes of them come out through
  // out, never the raw events.
  switch (e.kind) {
  case TEventKind::PadAdded:
    padInput.Attach(e.code);
    return;
  case TEventKind::PadRemoved:
    padInput.Detach(e.code, out);
    return;
  case TEventKind::PadButtonDown:
  case TEventKind::PadButtonUp:
    padInput.Button(e.code, static_cast<TPadButton>(e.x), e.kind == TEventKind::PadButtonDown,
                    Milliseconds(), out);
    return;
  case TEventKind::PadAxis:
    padInput.Axis(e.code, e.x, e.y);
    return;
  default:
    break;
  }
  // Without a screen there is no touch, so finger events pass through unchanged.
  if (!hasScreen) {
    out.push_back(e);
    return;
  }
  switch (e.kind) {
  case TEventKind::FingerDown:
    touchInput.FingerDown(e.code, e.x, e.y, Milliseconds(), out);
    return;
  case TEventKind::FingerMove:
    touchInput.FingerMove(e.code, e.x, e.y, out);
    return;
  case TEventKind::FingerUp:
    touchInput.FingerUp(e.code, out);
    return;
  case TEventKind::KeyDown:
    // The touch input hears of the key first, and the key itself still follows it into out.
    touchInput.KeyboardUsed(out);
    break;
  default:
    break;
  }
  out.push_back(e);
}

void THeadlessBackend::checkOutOfInput() {
  // Called after every poll and present, so if the hook returns, the next call runs it again.
  if (!script || frame() < script->endFrame)
    return;
  if (outOfInputHook)
    outOfInputHook();
  else
    std::exit(kOutOfInputStatus);
}
