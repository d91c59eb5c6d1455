// SDL's fingers to the platform's touch, and the caps drawn (see sdl_touch.h).
#include "sdl_touch.h"

#include <cmath>

#include "platform/system/system.h"

// The touch layout and the caps texture are rebuilt only when the output or frame size changes; a
// change of pixelsPerPoint alone is skipped. The change flag raised by the new layout is dropped,
// because Forget already marks the caps for redrawing and a new texture of the new size.
void TSdlTouch::SetScreen(int frameW, int frameH, int w, int h, double pixelsPerPoint) {
  if (w == outW && h == outH && frameW == frameWidth && frameH == frameHeight)
    return;
  frameWidth = frameW;
  frameHeight = frameH;
  outW = w;
  outH = h;
  input.SetScreen(frameW, frameH, w, h, pixelsPerPoint, TouchFirst());
  input.TakeChanged();
  Forget();
}

bool TSdlTouch::Translate(const SDL_Event &event, std::vector<TBackendEvent> &out) {
  // SDL's fingers lie in 0..1 across the window.
  auto x = [this](float fx) { return static_cast<int>(std::floor(fx * static_cast<float>(outW))); };
  auto y = [this](float fy) { return static_cast<int>(std::floor(fy * static_cast<float>(outH))); };
  const auto id = static_cast<long long>(event.tfinger.fingerId);
  switch (event.type) {
  case SDL_FINGERDOWN:
    input.FingerDown(id, x(event.tfinger.x), y(event.tfinger.y), SDL_GetTicks(), out);
    return true;
  case SDL_FINGERMOTION:
    input.FingerMove(id, x(event.tfinger.x), y(event.tfinger.y), out);
    return true;
  case SDL_FINGERUP:
    input.FingerUp(id, out);
    return true;
  // Mouse events that SDL made from a finger are claimed (true) so the game does not get the touch
  // twice; real mouse events fall through.
  case SDL_MOUSEMOTION:
    return event.motion.which == SDL_TOUCH_MOUSEID;
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP:
    return event.button.which == SDL_TOUCH_MOUSEID;
  case SDL_KEYDOWN:
    // Only a key's first press, not its repeats, tells the touch input that a keyboard is in use;
    // the key still goes on to the game.
    if (event.key.repeat == 0)
      input.KeyboardUsed(out);
    return false;
  default:
    return false;
  }
}

bool TSdlTouch::Tick(std::vector<TBackendEvent> &out) {
  input.Tick(SDL_GetTicks(), out);
  if (!input.TakeChanged())
    return false;
  capsStale = true;
  return true;
}

// The texture is made at the first draw that shows caps and is kept until Forget.
void TSdlTouch::Draw(SDL_Renderer *renderer) {
  if (!input.CapsShown() || outW <= 0 || outH <= 0)
    return;
  if (caps == nullptr) {
    caps =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, outW, outH);
    if (caps == nullptr)
      return;
    SDL_SetTextureBlendMode(caps, SDL_BLENDMODE_BLEND);
    capsStale = true;
  }
  if (capsStale) {
    // See-through but for the caps.
    pixels.assign(static_cast<std::size_t>(outW) * outH, 0);
    // The pad's highlight is shown only while the pad legend is on; -1 marks none.
    const TPadMarks marks{input.PadLegend() ? input.Highlight() : -1, input.PadLegend()};
    DrawKeyCaps(input.Caps(), input.Pressed(), pixels.data(), marks);
    // The pitch is outW × 4 bytes, one 32-bit ARGB pixel per column.
    SDL_UpdateTexture(caps, nullptr, pixels.data(), outW * 4);
    capsStale = false;
  }
  SDL_RenderCopy(renderer, caps, nullptr, nullptr);
}

void TSdlTouch::Forget() {
  if (caps != nullptr)
    SDL_DestroyTexture(caps);
  caps = nullptr;
  capsStale = true;
}
