// The key table: letters, digits and signs follow the layout, every other key
// its position, and keys the game has no code for send nothing; and the
// Enter of Alt+Enter, which the window keeps.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "sdl_keymap.h"

// Verdicts by name in failures.
void PrintTo(TAltEnter::TVerdict verdict, std::ostream *os) {
  // Indexed by the verdict's value, so the names must keep the order of the TVerdict enumerators.
  static const char *const names[] = {"ToGame", "Switch", "Swallow"};
  *os << names[static_cast<int>(verdict)];
}

namespace {

// scancode is the key's position, sym what the layout makes it type, and code the game code
// KeyCodeFromSdl must return.
struct KeyCase {
  const char *what;
  SDL_Scancode scancode;
  SDL_Keycode sym;
  int code;
};

// Lets gtest name a failing case by its description instead of dumping its bytes.
void PrintTo(const KeyCase &c, std::ostream *os) {
  *os << c.what;
}

class KeyCodeFromSdlTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyCodeFromSdlTest, GivesTheGameCode) {
  const KeyCase &c = GetParam();
  // Tables below show the rule: sym decides for letters, digits and signs it names, the position
  // for the rest.
  EXPECT_EQ(KeyCodeFromSdl(c.scancode, c.sym), c.code) << c.what;
}

// clang-format off
const KeyCase kUsLayout[] = {
  {"A", SDL_SCANCODE_A, SDLK_a, 65},
  {"Z", SDL_SCANCODE_Z, SDLK_z, 90},
  {"main-row 1", SDL_SCANCODE_1, SDLK_1, 49},
  {"main-row 9", SDL_SCANCODE_9, SDLK_9, 57},
  {"main-row 0", SDL_SCANCODE_0, SDLK_0, 48},
  {"keypad 1", SDL_SCANCODE_KP_1, SDLK_KP_1, 97},
  {"keypad 5", SDL_SCANCODE_KP_5, SDLK_KP_5, 101},
  {"keypad 9", SDL_SCANCODE_KP_9, SDLK_KP_9, 105},
  {"keypad 0", SDL_SCANCODE_KP_0, SDLK_KP_0, 96},
  {"keypad 5 without NumLock", SDL_SCANCODE_KP_5, SDLK_UNKNOWN, 101},
  {"keypad *", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, 106},
  {"keypad +", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 107},
  {"keypad -", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, 109},
  {"keypad .", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 110},
  {"keypad /", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, 111},
  {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 13},
  {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 13},
  {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, 144},
  {"left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 160},
  {"right Shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 161},
  {"left Control", SDL_SCANCODE_LCTRL, SDLK_LCTRL, 162},
  {"right Control", SDL_SCANCODE_RCTRL, SDLK_RCTRL, 163},
  {"left Alt", SDL_SCANCODE_LALT, SDLK_LALT, 164},
  {"right Alt", SDL_SCANCODE_RALT, SDLK_RALT, 165},
  {"left GUI", SDL_SCANCODE_LGUI, SDLK_LGUI, 91},
  {"right GUI", SDL_SCANCODE_RGUI, SDLK_RGUI, 92},
  {"Application", SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, 93},
  {"F1", SDL_SCANCODE_F1, SDLK_F1, 112},
  {"F12", SDL_SCANCODE_F12, SDLK_F12, 123},
  {"F13", SDL_SCANCODE_F13, SDLK_F13, 124},
  {"F24", SDL_SCANCODE_F24, SDLK_F24, 135},
  {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, 37},
  {"Up", SDL_SCANCODE_UP, SDLK_UP, 38},
  {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 39},
  {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, 40},
  {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, 45},
  {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, 46},
  {"Home", SDL_SCANCODE_HOME, SDLK_HOME, 36},
  {"End", SDL_SCANCODE_END, SDLK_END, 35},
  {"PageUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 33},
  {"PageDown", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 34},
  {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 8},
  {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 9},
  {"Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, 19},
  {"CapsLock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, 20},
  {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 27},
  {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, 32},
  {"PrintScreen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 44},
  {"ScrollLock", SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, 145},
  {";", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 186},
  {"=", SDL_SCANCODE_EQUALS, SDLK_EQUALS, 187},
  {",", SDL_SCANCODE_COMMA, SDLK_COMMA, 188},
  {"-", SDL_SCANCODE_MINUS, SDLK_MINUS, 189},
  {".", SDL_SCANCODE_PERIOD, SDLK_PERIOD, 190},
  {"/", SDL_SCANCODE_SLASH, SDLK_SLASH, 191},
  {"`", SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, 192},
  {"[", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, 219},
  {"\\", SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, 220},
  {"]", SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, 221},
  {"'", SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, 222},
  {"ISO extra key", SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, 226},
};
// Letters give their upper-case character codes ('A' is 65) and main-row digits theirs ('1' is
// 49); keypad digits give 96 plus the digit, so keypad 5 is 101 even when NumLock off leaves sym
// unknown, and F1 to F24 run on from 112 to 135.
INSTANTIATE_TEST_SUITE_P(UsLayout, KeyCodeFromSdlTest, testing::ValuesIn(kUsLayout));

// On a French keyboard the key where a US one has Q types A, the one beside
// L types M, and the main row types signs unshifted.
const KeyCase kFrenchLayout[] = {
  {"key that types A", SDL_SCANCODE_Q, SDLK_a, 65},
  {"key that types Q", SDL_SCANCODE_A, SDLK_q, 81},
  {"key that types Z", SDL_SCANCODE_W, SDLK_z, 90},
  {"key that types W", SDL_SCANCODE_Z, SDLK_w, 87},
  {"key that types M", SDL_SCANCODE_SEMICOLON, SDLK_m, 77},
  {"key that types a comma", SDL_SCANCODE_M, SDLK_COMMA, 188},
  {"key that types a semicolon", SDL_SCANCODE_COMMA, SDLK_SEMICOLON, 186},
  {"key that types a colon", SDL_SCANCODE_PERIOD, SDLK_COLON, 190},
  {"main-row 1, typing &", SDL_SCANCODE_1, SDLK_AMPERSAND, 49},
  {"main-row 2, typing e acute", SDL_SCANCODE_2, 0xE9, 50},
  {"main-row 0, typing a grave", SDL_SCANCODE_0, 0xE0, 48},
  {"dead circumflex", SDL_SCANCODE_LEFTBRACKET, 0xFE52, 219},
  {"keypad 5", SDL_SCANCODE_KP_5, SDLK_KP_5, 101},
};
// Letters follow sym (the US Q position typing A gives 65), and signs follow what they type (comma
// is 188 on any position); the main row gives its digit by position though it types &, and the
// dead circumflex gives its position's 219.
INSTANTIATE_TEST_SUITE_P(FrenchLayout, KeyCodeFromSdlTest, testing::ValuesIn(kFrenchLayout));

// A layout without Latin letters keeps the letters where a US keyboard has them.
const KeyCase kRussianLayout[] = {
  {"key that types ef", SDL_SCANCODE_A, 0x0444, 65},
  {"key that types ya", SDL_SCANCODE_Z, 0x044F, 90},
};
// A sym that is no Latin letter falls back to the position: the US A position gives 65 whatever it
// types.
INSTANTIATE_TEST_SUITE_P(RussianLayout, KeyCodeFromSdlTest, testing::ValuesIn(kRussianLayout));

// A key sender or an on-screen keyboard numbers its keys as it likes: its
// key numbers are no positions, what the keys type is.
const KeyCase kVirtualKeyboard[] = {
  {"2 on the Escape key's number", SDL_SCANCODE_ESCAPE, SDLK_2, 50},
  {"7 on main-row 1's number", SDL_SCANCODE_1, SDLK_7, 55},
  {"0 on F1's number", SDL_SCANCODE_F1, SDLK_0, 48},
  {"x on main-row 2's number", SDL_SCANCODE_2, SDLK_x, 88},
  {"Escape on main-row 3's number", SDL_SCANCODE_3, SDLK_ESCAPE, 27},
  {"Enter on Q's number", SDL_SCANCODE_Q, SDLK_RETURN, 13},
  {"Backspace on Tab's number", SDL_SCANCODE_TAB, SDLK_BACKSPACE, 8},
  {"Space on Enter's number", SDL_SCANCODE_RETURN, SDLK_SPACE, 32},
};
// Here sym decides even for Escape, Enter, Backspace and Space: Escape typed on main-row 3's
// scancode gives 27, not that position's code.
INSTANTIATE_TEST_SUITE_P(VirtualKeyboard, KeyCodeFromSdlTest, testing::ValuesIn(kVirtualKeyboard));

const KeyCase kNoCode[] = {
  {"keypad =", SDL_SCANCODE_KP_EQUALS, SDLK_KP_EQUALS, 0},
  {"unknown", SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0},
  {"brightness up", SDL_SCANCODE_BRIGHTNESSUP, SDLK_BRIGHTNESSUP, 0},
};
// Code 0 means the key sends the game nothing.
INSTANTIATE_TEST_SUITE_P(NoCode, KeyCodeFromSdlTest, testing::ValuesIn(kNoCode));
// clang-format on

// A key event as SDL sends it: pressed (repeat or not) or released, with the
// modifiers held.
struct KeyEvent {
  // The event's state; true is a press, repeated or not.
  bool down;
  SDL_Scancode scancode;
  SDL_Keycode sym;
  // The SDL modifier mask held with the key, as KMOD_LALT.
  Uint16 mod;
  // A repeat is set only on presses SDL generates while the key stays down.
  bool repeat;
  // The verdict TAltEnter must give for this event.
  TAltEnter::TVerdict verdict;
};

// One case is a sequence of events fed in order to a single TAltEnter.
struct AltEnterCase {
  const char *what;
  std::vector<KeyEvent> events;
};

// Names a failing case by its description.
void PrintTo(const AltEnterCase &c, std::ostream *os) {
  *os << c.what;
}

class AltEnterTest : public testing::TestWithParam<AltEnterCase> {};

// A fresh TAltEnter per case keeps what one case's Enter started from leaking into the next.
TEST_P(AltEnterTest, KeepsItsEnterFromTheGame) {
  TAltEnter altEnter;
  int n = 0;
  for (const KeyEvent &e : GetParam().events) {
    // Zero-filled first, so fields the test leaves alone, such as the window and timestamp, stay
    // 0.
    SDL_KeyboardEvent key{};
    key.type = e.down ? SDL_KEYDOWN : SDL_KEYUP;
    key.state = e.down ? SDL_PRESSED : SDL_RELEASED;
    key.repeat = e.repeat ? 1 : 0;
    key.keysym.scancode = e.scancode;
    key.keysym.sym = e.sym;
    key.keysym.mod = e.mod;
    // The event's index in the failure tells which step of the sequence went wrong.
    EXPECT_EQ(altEnter.Take(key), e.verdict) << "event " << n;
    ++n;
  }
}

// In the cases below an Enter pressed with Alt gives Switch, and its repeats and release give
// Swallow even if Alt is let go first; an Enter already down before Alt, or Enter with Control,
// stays the game's.
constexpr auto kGame = TAltEnter::TVerdict::ToGame;
constexpr auto kSwitch = TAltEnter::TVerdict::Switch;
constexpr auto kSwallow = TAltEnter::TVerdict::Swallow;
constexpr SDL_Scancode kEnter = SDL_SCANCODE_RETURN;
// The keypad's Enter with right Alt switches like the main Enter.
constexpr SDL_Scancode kPadEnter = SDL_SCANCODE_KP_ENTER;

// clang-format off
const AltEnterCase kAltEnterCases[] = {
  {"Alt+Enter held then released, then Enter alone", {
    {true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, false, kGame},
    {true, kEnter, SDLK_RETURN, KMOD_LALT, false, kSwitch},
    {true, kEnter, SDLK_RETURN, KMOD_LALT, true, kSwallow},
    {true, kEnter, SDLK_RETURN, KMOD_LALT, true, kSwallow},
    {false, kEnter, SDLK_RETURN, KMOD_LALT, false, kSwallow},
    {false, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE, false, kGame},
    {true, kEnter, SDLK_RETURN, KMOD_NONE, false, kGame},
    {false, kEnter, SDLK_RETURN, KMOD_NONE, false, kGame}}},
  {"Alt let go before Enter", {
    {true, kEnter, SDLK_RETURN, KMOD_LALT, false, kSwitch},
    {false, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE, false, kGame},
    {true, kEnter, SDLK_RETURN, KMOD_NONE, true, kSwallow},
    {false, kEnter, SDLK_RETURN, KMOD_NONE, false, kSwallow}}},
  {"right Alt and the keypad's Enter", {
    {true, kPadEnter, SDLK_KP_ENTER, KMOD_RALT, false, kSwitch},
    {false, kPadEnter, SDLK_KP_ENTER, KMOD_RALT, false, kSwallow}}},
  {"an Enter on a virtual keyboard's own number", {
    {true, SDL_SCANCODE_Q, SDLK_RETURN, KMOD_LALT, false, kSwitch},
    {false, SDL_SCANCODE_Q, SDLK_RETURN, KMOD_LALT, false, kSwallow}}},
  {"Enter held before Alt stays the game's", {
    {true, kEnter, SDLK_RETURN, KMOD_NONE, false, kGame},
    {true, kEnter, SDLK_RETURN, KMOD_LALT, true, kGame},
    {false, kEnter, SDLK_RETURN, KMOD_LALT, false, kGame}}},
  {"Alt with another key", {
    {true, SDL_SCANCODE_A, SDLK_a, KMOD_LALT, false, kGame},
    {false, SDL_SCANCODE_A, SDLK_a, KMOD_LALT, false, kGame},
    {true, SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_LALT, false, kGame}}},
  {"Control+Enter", {
    {true, kEnter, SDLK_RETURN, KMOD_LCTRL, false, kGame},
    {false, kEnter, SDLK_RETURN, KMOD_LCTRL, false, kGame}}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(AltEnter, AltEnterTest, testing::ValuesIn(kAltEnterCases));

} // namespace
