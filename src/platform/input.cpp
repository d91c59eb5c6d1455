// Polled keyboard and mouse state, fed by the backend's events.
#include "input.h"

#include <cstring>
#include <vector>

namespace {
TInputState state;
bool enabled = false;
bool polling = false;
// A press no query has seen yet, and its release, held back until one has
// and the game has finished that frame or waits for input: a click that
// comes and goes within one poll still reaches every question of the frame.
bool pressUnseen[4] = {};
bool releaseHeld[4] = {};
bool releaseDue[4] = {};

void clearKeyState() {
  std::memset(state.keyStates, 0, sizeof state.keyStates);
  std::memset(state.keyHits, 0, sizeof state.keyHits);
  state.typedCount = 0;
}

void clearButtonState() {
  std::memset(state.buttonStates, 0, sizeof state.buttonStates);
  std::memset(state.buttonHits, 0, sizeof state.buttonHits);
  std::memset(pressUnseen, 0, sizeof pressUnseen);
  std::memset(releaseHeld, 0, sizeof releaseHeld);
  std::memset(releaseDue, 0, sizeof releaseDue);
  state.wheel = 0;
}

std::int32_t signed16(int v) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
}

bool validKey(int key) {
  return key >= 0 && key <= 255;
}
bool validButton(int button) {
  return button >= 0 && button <= 3;
}
} // namespace

TInputState &InputState() {
  return state;
}

void EnableInput() {
  clearKeyState();
  clearButtonState();
  enabled = true;
}

void DisableInput() {
  enabled = false;
  clearKeyState();
  clearButtonState();
}

bool InputEnabled() {
  return enabled;
}

void ApplyInputEvent(const TBackendEvent &e) {
  switch (e.kind) {
  case TEventKind::KeyDown:
    if (e.code >= 1 && e.code <= 255 && state.keyStates[e.code] == 0) {
      state.keyStates[e.code] = 1;
      state.keyHits[e.code] += 1;
    }
    break;
  case TEventKind::KeyRepeat:
    break;
  case TEventKind::KeyUp:
    if (e.code >= 1 && e.code <= 255)
      state.keyStates[e.code] = 0;
    break;
  case TEventKind::Character:
    if (state.typedCount < 256)
      state.typedChars[state.typedCount++] = e.code;
    break;
  case TEventKind::ButtonDown:
    if (e.code >= 1 && e.code <= 3 && (state.buttonStates[e.code] == 0 || releaseHeld[e.code])) {
      // A press again before a held-back release: one more press, still down.
      state.buttonStates[e.code] = 1;
      state.buttonHits[e.code] += 1;
      pressUnseen[e.code] = true;
      releaseHeld[e.code] = false;
      releaseDue[e.code] = false;
    }
    break;
  case TEventKind::ButtonUp:
    if (e.code >= 1 && e.code <= 3) {
      if (pressUnseen[e.code])
        releaseHeld[e.code] = true;
      else
        state.buttonStates[e.code] = 0;
    }
    break;
  case TEventKind::PointerMove:
    state.pointerX = signed16(e.x);
    state.pointerY = signed16(e.y);
    break;
  case TEventKind::Wheel:
    state.wheel += e.code / 120;
    break;
  case TEventKind::Suspend:
    clearKeyState();
    clearButtonState();
    state.appSuspended = 1;
    break;
  case TEventKind::Resume:
    clearKeyState();
    clearButtonState();
    state.appSuspended = 0;
    break;
  case TEventKind::Close:
    state.closeRequested = 1;
    break;
  case TEventKind::FingerDown:
  case TEventKind::FingerMove:
  case TEventKind::FingerUp:
  case TEventKind::PadAdded:
  case TEventKind::PadRemoved:
  case TEventKind::PadButtonDown:
  case TEventKind::PadButtonUp:
  case TEventKind::PadAxis:
    break; // the backend's touch and pads have made clicks and keys of them
  }
}

void PollEvents() {
  if (polling)
    return; // an event's handling asked again: the outer poll goes on
  polling = true;
  for (int b = 0; b < 4; ++b)
    if (releaseDue[b]) {
      releaseDue[b] = releaseHeld[b] = false;
      state.buttonStates[b] = 0;
    }
  std::vector<TBackendEvent> events;
  Backend().PumpEvents(events);
  if (enabled)
    for (const TBackendEvent &e : events)
      ApplyInputEvent(e);
  polling = false;
}

int TakeKeyHits(int key) {
  PollEvents();
  if (!validKey(key))
    return 0;
  int hits = state.keyHits[key];
  state.keyHits[key] = 0;
  return hits;
}

void ClearKeys() {
  PollEvents();
  clearKeyState();
}

int ButtonDown(int button) {
  PollEvents();
  if (!validButton(button))
    return 0;
  pressUnseen[button] = false;
  return state.buttonStates[button];
}

void EndInputPass() {
  for (int b = 0; b < 4; ++b)
    if (releaseHeld[b] && !pressUnseen[b])
      releaseDue[b] = true;
}

int PointerX() {
  PollEvents();
  return state.pointerX;
}

int PointerY() {
  PollEvents();
  return state.pointerY;
}

void ClearButtons() {
  PollEvents();
  clearButtonState();
}

void drainKey(int key) {
  while (TakeKeyHits(key) != 0) {
    EndInputPass();
    Backend().WaitForEvent(1);
  }
}

void waitForRelease() {
  while (ButtonDown(1) != 0) {
    EndInputPass();
    Backend().WaitForEvent(1);
  }
}
