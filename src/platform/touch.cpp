// Fingers to the game's clicks and keys (see touch.h).
#include "touch.h"

#include <algorithm>

namespace {
// Pins a frame coordinate to -32768..32767, so a touch far outside the frame still gives a usable
// position; for example, 40000 becomes 32767.
int clampToInt16(int v) {
  return std::clamp(v, -32768, 32767);
}
} // namespace

// Both fits are recomputed, and every cap light starts off because the caps may be different in
// number or place. A finger on a cap becomes -2, but its keyDown and code stay, so lifting it
// still sends the KeyUp.
void TTouchInput::SetScreen(int frameW, int frameH, int screenW, int screenH, double pixelsPerPoint,
                            bool touchFirst) {
  plain = FitFrame(frameW, frameH, screenW, screenH);
  caps = LayOutKeyCaps(frameW, frameH, screenW, screenH, pixelsPerPoint);
  pressed.assign(caps.caps.size(), false);
  for (TFinger &f : fingers)
    if (f.cap >= 0)
      f.cap = -2; // the caps moved: a key it holds goes up when it is lifted
  if (touchFirst)
    shown = true;
  changed = true;
}

// Reads and clears the flag, so each change is reported to only one caller.
bool TTouchInput::TakeChanged() {
  const bool was = changed;
  changed = false;
  return was;
}

TTouchInput::TFinger *TTouchInput::find(long long id) {
  for (TFinger &f : fingers)
    if (f.id == id)
      return &f;
  return nullptr;
}

void TTouchInput::pointerAt(int x, int y, std::vector<TBackendEvent> &out) const {
  const TScreenFit &fit = Fit();
  out.push_back(MakeEvent(TEventKind::PointerMove, 0, clampToInt16(fit.FrameX(x)),
                          clampToInt16(fit.FrameY(y))));
}

void TTouchInput::FingerDown(long long id, int x, int y, std::uint32_t ms,
                             std::vector<TBackendEvent> &out) {
  // A repeated down for an id already held is ignored.
  if (find(id) != nullptr)
    return;
  if (!shown) {
    // The first touch brings the caps; the frame moves under the finger,
    // so it is no click.
    shown = true;
    changed = true;
    // Stored as -2, so lifting this finger sends neither a button nor a key.
    fingers.push_back({id, -2, 0, ms, false});
    return;
  }
  TFinger f{id, CapAt(caps, x, y), 0, ms, false};
  if (f.cap >= 0) {
    pressed[static_cast<std::size_t>(f.cap)] = true;
    changed = true;
    const TKeyCap &k = caps.caps[static_cast<std::size_t>(f.cap)];
    f.code = k.code;
    // A hold cap sends nothing now; Tick sends its KeyDown once kHoldMs has passed since the
    // finger went down.
    if (!k.hold) {
      out.push_back(MakeEvent(TEventKind::KeyDown, k.code));
      f.keyDown = true;
    }
  } else if (std::none_of(fingers.begin(), fingers.end(),
                          [](const TFinger &g) { return g.cap == -1; })) {
    pointerAt(x, y, out);
    out.push_back(MakeEvent(TEventKind::ButtonDown, 1));
  } else {
    f.cap = -2; // a second finger on the frame: the first one is the pointer
  }
  fingers.push_back(f);
}

void TTouchInput::FingerMove(long long id, int x, int y, std::vector<TBackendEvent> &out) {
  const TFinger *f = find(id);
  if (f != nullptr && f->cap == -1)
    pointerAt(x, y, out);
}

// The pointer finger sends only ButtonUp. Any other finger sends KeyUp when it sent a KeyDown,
// even if it was moved to -2 since.
void TTouchInput::release(const TFinger &f, std::vector<TBackendEvent> &out) {
  if (f.cap == -1) {
    out.push_back(MakeEvent(TEventKind::ButtonUp, 1));
    return;
  }
  if (f.cap >= 0) {
    pressed[static_cast<std::size_t>(f.cap)] = false;
    changed = true;
  }
  if (f.keyDown)
    out.push_back(MakeEvent(TEventKind::KeyUp, f.code));
}

void TTouchInput::FingerUp(long long id, std::vector<TBackendEvent> &out) {
  auto it =
      std::find_if(fingers.begin(), fingers.end(), [id](const TFinger &f) { return f.id == id; });
  if (it == fingers.end())
    return;
  release(*it, out);
  fingers.erase(it);
}

void TTouchInput::Tick(std::uint32_t ms, std::vector<TBackendEvent> &out) {
  for (TFinger &f : fingers) {
    if (f.cap < 0 || f.keyDown)
      continue;
    // Unsigned subtraction survives the clock wrapping: with since 4294967000 and ms 200, the
    // difference is 496.
    if (ms - f.since >= kHoldMs) {
      out.push_back(MakeEvent(TEventKind::KeyDown, f.code));
      f.keyDown = true;
    }
  }
}

// Every finger is released first, so a held button or key is let go before the caps hide.
void TTouchInput::KeyboardUsed(std::vector<TBackendEvent> &out) {
  for (const TFinger &f : fingers)
    release(f, out);
  fingers.clear();
  if (shown)
    changed = true;
  shown = false;
}

void TTouchInput::ShowCaps(bool show) {
  if (show == shown)
    return;
  if (!show)
    for (TFinger &f : fingers)
      if (f.cap >= 0) {
        pressed[static_cast<std::size_t>(f.cap)] = false;
        f.cap = -2; // a key it holds goes up when it is lifted
      }
  shown = show;
  changed = true;
}

void TTouchInput::SetHighlight(int cap) {
  // A value outside the caps means none; for example, cap 7 with five caps becomes -1.
  const int next = cap >= 0 && cap < static_cast<int>(caps.caps.size()) ? cap : -1;
  if (next != highlight)
    changed = true;
  highlight = next;
}

void TTouchInput::LightCap(int cap, bool lit) {
  // Out-of-range caps and lights already in the asked state change nothing, so changed is set only
  // on a real change.
  if (cap < 0 || cap >= static_cast<int>(pressed.size()) ||
      pressed[static_cast<std::size_t>(cap)] == lit)
    return;
  pressed[static_cast<std::size_t>(cap)] = lit;
  changed = true;
}

void TTouchInput::SetPadLegend(bool shown) {
  if (shown != padLegend)
    changed = true;
  padLegend = shown;
}
