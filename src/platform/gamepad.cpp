// Pads to the game's pointer, clicks and keys (see gamepad.h).
#include "gamepad.h"

#include <algorithm>
#include <cmath>

namespace {
// Outputs below this are pointer buttons; those at or above it are keys offset by it, e.g. X gives
// 256 + 32, sent as KeyDown 32.
constexpr int kKeyOutput = 256;
// Sticks at rest drift; anything longer than this between two ticks is a
// stall (a window dragged, a machine asleep), not time to move through.
constexpr std::uint32_t kLongestTickMs = 100;

// Buttons mapped here to 0 send nothing, because send ignores outputs at or below 0.
int outputOf(TPadButton button) {
  switch (button) {
  case TPadButton::A:
    return 1;
  case TPadButton::B:
    return 2;
  case TPadButton::X:
    return kKeyOutput + 32;
  case TPadButton::Y:
    return kKeyOutput + 13;
  default:
    return 0;
  }
}
} // namespace

double PadPointerSpeed(double deflection) {
  // The !(>) test also turns a NaN deflection into no movement.
  if (!(deflection > kPadDeadZone))
    return 0;
  // Speed rises with the square of the travel past the dead zone: halfway from the dead zone to
  // full tilt gives t = 0.5 and a quarter of kPadTopSpeed.
  const double t = std::min(1.0, (deflection - kPadDeadZone) / (1 - kPadDeadZone));
  return kPadTopSpeed * t * t;
}

void TGamepadInput::SetFrame(int w, int h) {
  // The frame is kept at least 1 × 1, so the clamps' upper bounds of frameW-1 and frameH-1 never
  // drop below 0.
  frameW = std::max(w, 1);
  frameH = std::max(h, 1);
  px = std::clamp(px, 0.0, frameW - 1.0);
  py = std::clamp(py, 0.0, frameH - 1.0);
}

void TGamepadInput::PointerSeen(int x, int y) {
  // The pad's own sub-pixel place stays while it is still the pixel seen.
  if (x != PointerX() || y != PointerY()) {
    px = std::clamp<double>(x, 0, frameW - 1);
    py = std::clamp<double>(y, 0, frameH - 1);
  }
}

TGamepadInput::TPad *TGamepadInput::find(int pad) {
  for (TPad &p : pads)
    if (p.id == pad)
      return &p;
  return nullptr;
}

void TGamepadInput::Attach(int pad) {
  if (find(pad) != nullptr)
    return;
  TPad p;
  p.id = pad;
  pads.push_back(p);
  caps->SetPadLegend(true);
}

// A pad that goes away first releases everything it holds, so no button or key stays down in the
// game.
void TGamepadInput::Detach(int pad, std::vector<TBackendEvent> &out) {
  auto it = std::find_if(pads.begin(), pads.end(), [pad](const TPad &p) { return p.id == pad; });
  if (it == pads.end())
    return;
  for (THeld &held : it->held)
    release(held, out);
  pads.erase(it);
  // The legend stays on while any pad remains.
  caps->SetPadLegend(!pads.empty());
}

// Each output counts its holders, and only the first sends the down event. For example, two pads
// pressing A give one ButtonDown, and the ButtonUp comes only once both let go. Zero, negative (a
// hold still pending) and out-of-range outputs are ignored.
void TGamepadInput::send(int output, std::vector<TBackendEvent> &out) {
  if (output <= 0 || output >= static_cast<int>(std::size(outputs)))
    return;
  if (outputs[output]++ == 0)
    out.push_back(output < kKeyOutput ? MakeEvent(TEventKind::ButtonDown, output)
                                      : MakeEvent(TEventKind::KeyDown, output - kKeyOutput));
}

void TGamepadInput::unsend(int output, std::vector<TBackendEvent> &out) {
  if (output <= 0 || output >= static_cast<int>(std::size(outputs)) || outputs[output] == 0)
    return;
  if (--outputs[output] == 0)
    out.push_back(output < kKeyOutput ? MakeEvent(TEventKind::ButtonUp, output)
                                      : MakeEvent(TEventKind::KeyUp, output - kKeyOutput));
}

void TGamepadInput::release(THeld &held, std::vector<TBackendEvent> &out) {
  // A hold cap released before kHoldMs still has a negative output, so unsend drops it and nothing
  // reaches the game.
  if (held.down)
    unsend(held.output, out);
  if (held.cap >= 0)
    caps->LightCap(held.cap, false);
  held = THeld();
}

void TGamepadInput::Button(int pad, TPadButton button, bool down, std::uint32_t ms,
                           std::vector<TBackendEvent> &out) {
  TPad *p = find(pad);
  const int index = static_cast<int>(button);
  if (p == nullptr || index < 0 || index >= kPadButtons)
    return;
  THeld &held = p->held[index];
  if (!down) {
    release(held, out);
    return;
  }
  if (held.down)
    return;
  held.down = true;
  held.since = ms;
  // While caps are shown, the d-pad and A work the caps; otherwise the d-pad steps the pointer and
  // A clicks.
  const bool onCaps = caps->CapsShown() && !caps->Caps().caps.empty();
  switch (button) {
  case TPadButton::Start:
    showCaps(!caps->CapsShown(), out);
    return;
  case TPadButton::Up:
    return onCaps ? highlightToward(0, -1) : step(0, -1, out);
  case TPadButton::Down:
    return onCaps ? highlightToward(0, 1) : step(0, 1, out);
  case TPadButton::Left:
    return onCaps ? highlightToward(-1, 0) : step(-1, 0, out);
  case TPadButton::Right:
    return onCaps ? highlightToward(1, 0) : step(1, 0, out);
  case TPadButton::A:
    if (onCaps) {
      const int cap = caps->Highlight();
      if (cap < 0)
        return;
      const TKeyCap &k = caps->Caps().caps[static_cast<std::size_t>(cap)];
      held.cap = cap;
      caps->LightCap(cap, true);
      held.output = kKeyOutput + k.code;
      if (k.hold)
        held.output = -held.output; // Tick sends it once held long enough
      else
        send(held.output, out);
      return;
    }
    break;
  default:
    break;
  }
  held.output = outputOf(button);
  send(held.output, out);
}

void TGamepadInput::Axis(int pad, int axis, int value) {
  TPad *p = find(pad);
  if (p == nullptr)
    return;
  // The raw range −32768..32767 maps to −1..1, and −32768 is clamped to −1.
  const double v = std::clamp(value / 32767.0, -1.0, 1.0);
  if (axis == kPadAxisX)
    p->x = v;
  else if (axis == kPadAxisY)
    p->y = v;
}

void TGamepadInput::Tick(std::uint32_t ms, std::vector<TBackendEvent> &out) {
  // The first tick moves nothing. Unsigned subtraction survives the millisecond counter wrapping,
  // and a stall longer than kLongestTickMs counts only kLongestTickMs.
  const std::uint32_t elapsed = ticked ? std::min(ms - lastMs, kLongestTickMs) : 0;
  ticked = true;
  lastMs = ms;
  double vx = 0, vy = 0;
  for (TPad &p : pads) {
    const double deflection = std::hypot(p.x, p.y);
    const double speed = PadPointerSpeed(deflection);
    if (speed > 0) {
      // Each pad adds its unit direction times its speed, so two pads pushing the same way move
      // the pointer faster.
      vx += p.x / deflection * speed;
      vy += p.y / deflection * speed;
    }
    for (THeld &held : p.held)
      if (held.down && held.output < 0 && ms - held.since >= kHoldMs) {
        // Flipping the sign arms the output, which send then counts as held, so it is sent only
        // once per press.
        held.output = -held.output;
        send(held.output, out);
      }
  }
  if (vx != 0 || vy != 0)
    moveTo(px + vx * elapsed / 1000.0, py + vy * elapsed / 1000.0, out);
}

void TGamepadInput::moveTo(double x, double y, std::vector<TBackendEvent> &out) {
  // An event is sent only when the whole-pixel position changes; sub-pixel drift stays in px and
  // py.
  const int wasX = PointerX(), wasY = PointerY();
  px = std::clamp(x, 0.0, frameW - 1.0);
  py = std::clamp(y, 0.0, frameH - 1.0);
  if (PointerX() != wasX || PointerY() != wasY)
    out.push_back(MakeEvent(TEventKind::PointerMove, 0, PointerX(), PointerY()));
}

void TGamepadInput::step(int dx, int dy, std::vector<TBackendEvent> &out) {
  // Whole pixels, so that steps there and back land where they began.
  moveTo(PointerX() + dx * kPadStep, PointerY() + dy * kPadStep, out);
}

void TGamepadInput::highlightToward(int dx, int dy) {
  const std::vector<TKeyCap> &all = caps->Caps().caps;
  const int from = caps->Highlight();
  // With no cap highlighted, the first cap gets the highlight whatever the direction.
  if (from < 0) {
    caps->SetHighlight(0);
    return;
  }
  const TKeyCap &here = all[static_cast<std::size_t>(from)];
  const int hx = here.x + here.w / 2, hy = here.y + here.h / 2;
  int best = -1;
  long long bestScore = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const TKeyCap &k = all[i];
    // Distance along the direction, and across it counted twice over: the
    // cap straight ahead wins over a nearer one off to the side.
    const long long along = static_cast<long long>(k.x + k.w / 2 - hx) * dx +
                            static_cast<long long>(k.y + k.h / 2 - hy) * dy;
    const long long across = std::llabs(static_cast<long long>(k.x + k.w / 2 - hx) * dy) +
                             std::llabs(static_cast<long long>(k.y + k.h / 2 - hy) * dx);
    // Caps level with the current cap or behind it in the chosen direction are skipped, so the
    // highlight stays put at the layout's edge.
    if (along <= 0)
      continue;
    // With dx = 1, a cap 10 ahead and 0 across scores 10 and beats one 4 ahead and 4 across, which
    // scores 12.
    const long long score = along + 2 * across;
    if (best < 0 || score < bestScore) {
      best = static_cast<int>(i);
      bestScore = score;
    }
  }
  if (best >= 0)
    caps->SetHighlight(best);
}

void TGamepadInput::showCaps(bool show, std::vector<TBackendEvent> &out) {
  // Hiding the caps releases every key held through a cap; buttons held off the caps stay down.
  if (!show)
    for (TPad &p : pads)
      for (THeld &held : p.held)
        if (held.cap >= 0)
          release(held, out); // a key held on a cap goes with the caps
  if (show && caps->Highlight() < 0)
    caps->SetHighlight(0);
  caps->ShowCaps(show);
}
