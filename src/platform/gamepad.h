// Game controllers for every system: a pad's stick, d-pad and buttons become
// the game's pointer, clicks and keys, and work the on-screen key caps.
//
//   left stick  the pointer, slow near the centre and fast at the edge
//   d-pad       the pointer one grid cell (kPadStep pixels) a press;
//               while the caps show, the highlight from cap to cap
//   A           mouse button 1, held while held; on the caps, the
//               highlighted key (Escape only once held kHoldMs)
//   B           mouse button 2      X  Space      Y  Enter
//   Start       shows or hides the caps
#pragma once

#include <cstdint>
#include <vector>

#include "backend.h"
#include "touch.h"

enum class TPadButton { A, B, X, Y, Start, Up, Down, Left, Right };
constexpr int kPadButtons = 9;
// Axes of the left stick, in the backends' pad events.
constexpr int kPadAxisX = 0, kPadAxisY = 1;

// One d-pad press moves the pointer this far: one cell of the design grid.
constexpr int kPadStep = 25;
// The stick's dead zone, as a share of its travel, and the pointer's speed
// at full deflection in frame pixels a second.
constexpr double kPadDeadZone = 0.2;
constexpr double kPadTopSpeed = 900;

// Pointer speed in frame pixels a second for a deflection of 0..1:
// nothing inside the dead zone, then rising with the square.
double PadPointerSpeed(double deflection);

class TGamepadInput {
public:
  // keys: the caps a pad shows, hides and presses (the touch's own).
  explicit TGamepadInput(TTouchInput &keys) : caps(&keys) {}

  // The game's frame, which the pointer stays on.
  void SetFrame(int w, int h);
  // The pointer moved by other means (the mouse, the game): the stick goes on from there.
  void PointerSeen(int x, int y);
  int PointerX() const { return static_cast<int>(px); }
  int PointerY() const { return static_cast<int>(py); }

  // Pads by an id of the backend's. A pad pulled out lets go of all it held.
  void Attach(int pad);
  void Detach(int pad, std::vector<TBackendEvent> &out);
  bool AnyAttached() const { return !pads.empty(); }
  void Button(int pad, TPadButton button, bool down, std::uint32_t ms,
              std::vector<TBackendEvent> &out);
  // value: -32768..32767, as pads report it.
  void Axis(int pad, int axis, int value);
  // Time passes (the backend's clock): the stick moves the pointer, a held
  // Escape cap presses its key.
  void Tick(std::uint32_t ms, std::vector<TBackendEvent> &out);

private:
  // What a held button sends, so that its release undoes exactly that.
  struct THeld {
    bool down = false;
    int output = 0; // 0 nothing (yet); 1..3 a mouse button; 256 + key code
    int cap = -1;   // the cap it lit
    std::uint32_t since = 0;
  };
  struct TPad {
    int id = 0;
    double x = 0, y = 0; // the stick, -1..1
    THeld held[kPadButtons];
  };

  TTouchInput *caps;
  std::vector<TPad> pads;
  int outputs[512] = {}; // how many held buttons of all pads send each output
  int frameW = 1024, frameH = 768;
  double px = 0, py = 0;
  bool ticked = false;
  std::uint32_t lastMs = 0;

  TPad *find(int pad);
  void send(int output, std::vector<TBackendEvent> &out);
  void unsend(int output, std::vector<TBackendEvent> &out);
  void release(THeld &held, std::vector<TBackendEvent> &out);
  void moveTo(double x, double y, std::vector<TBackendEvent> &out);
  void step(int dx, int dy, std::vector<TBackendEvent> &out);
  void highlightToward(int dx, int dy);
  void showCaps(bool show, std::vector<TBackendEvent> &out);
};
