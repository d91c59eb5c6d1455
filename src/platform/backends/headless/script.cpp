// Parsing of the headless backend's input scripts.
#include "script.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "platform/gamepad.h"

namespace {
// Base 10, and the whole token has to be used: "12x" fails, and a value beyond long long makes
// stoll throw, which counts as failure too.
bool parseInt(const std::string &token, long long &out) {
  if (token.empty())
    return false;
  std::size_t used = 0;
  try {
    out = std::stoll(token, &used, 10);
  } catch (...) {
    return false;
  }
  return used == token.size();
}

// Built once on first use; the keypad digits 0 to 9 become codes 96 to 105, F1 to F12 become 112
// to 123, and kpenter shares code 13 with enter.
const std::map<std::string, int> &namedKeys() {
  static const std::map<std::string, int> keys = [] {
    std::map<std::string, int> k = {
        {"escape", 27},    {"enter", 13},     {"space", 32},   {"tab", 9},
        {"backspace", 8},  {"left", 37},      {"up", 38},      {"right", 39},
        {"down", 40},      {"kpenter", 13},   {"lshift", 160}, {"rshift", 161},
        {"lcontrol", 162}, {"rcontrol", 163}, {"lalt", 164},   {"ralt", 165},
    };
    for (int i = 0; i <= 9; ++i)
      k[std::string("kp").append(std::to_string(i))] = 96 + i;
    for (int i = 1; i <= 12; ++i)
      k[std::string("f").append(std::to_string(i))] = 111 + i;
    return k;
  }();
  return keys;
}
} // namespace

int KeyCodeFromName(const std::string &token) {
  // One character is always read as a key, never as a code: "q" becomes 81 and "7" becomes 55,
  // while "," gives -1.
  if (token.size() == 1) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(token[0])));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
      return c;
    return -1;
  }
  long long code = 0;
  // Two or more digits are a code in the range 1 to 255: "27" gives 27, and "300" gives -1.
  if (parseInt(token, code))
    return code >= 1 && code <= 255 ? static_cast<int>(code) : -1;
  // Names are matched in any case, so "Escape" and "ESCAPE" both give 27.
  std::string lower = token;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto it = namedKeys().find(lower);
  return it == namedKeys().end() ? -1 : it->second;
}

int PadButtonFromName(const std::string &token) {
  // The position in this list is the TPadButton value; the assert checks only the count, not the
  // order. Unlike key names, these match exactly as written, in lower case.
  static const char *const names[] = {"a", "b", "x", "y", "start", "up", "down", "left", "right"};
  static_assert(std::size(names) == kPadButtons);
  for (std::size_t i = 0; i < std::size(names); ++i)
    if (token == names[i])
      return static_cast<int>(i);
  return -1;
}

std::optional<TScript> ParseScript(const std::string &text, std::string *error) {
  TScript script;
  bool haveEnd = false;
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  // The message quotes the raw line, comment and all, together with its number.
  auto fail = [&](const std::string &why) -> std::optional<TScript> {
    if (error) {
      std::ostringstream message;
      message << "line " << lineNumber << ": " << why << ": " << line;
      *error = message.str();
    }
    return std::nullopt;
  };
  while (std::getline(lines, line)) {
    ++lineNumber;
    // Everything from the first '#' is dropped before the line is split on whitespace.
    std::string content = line.substr(0, line.find('#'));
    std::istringstream words(content);
    std::vector<std::string> w;
    for (std::string word; words >> word;)
      w.push_back(word);
    if (w.empty())
      continue;
    long long frame = 0;
    if (!parseInt(w[0], frame) || frame < 0 || frame > 100000000)
      return fail("a line starts with its frame number");
    if (w.size() < 2)
      return fail("no event");
    const std::string &kind = w[1];
    // Checks for exactly n arguments after the frame and the event name.
    auto need = [&](std::size_t n) { return w.size() == n + 2; };
    auto add = [&](std::int64_t at, TEventKind k, int code = 0, int x = 0, int y = 0) {
      script.events.push_back({at, TBackendEvent{k, code, x, y}});
    };
    long long a = 0, b = 0;
    if (kind == "keydown" || kind == "keyup" || kind == "keyrepeat" || kind == "tap") {
      if (!need(1))
        return fail("one key expected");
      int code = KeyCodeFromName(w[2]);
      if (code < 0)
        return fail("unknown key");
      // A tap adds the down first, and the stable sort keeps it ahead of the up within the same
      // frame.
      if (kind == "keydown" || kind == "tap")
        add(frame, TEventKind::KeyDown, code);
      if (kind == "keyrepeat")
        add(frame, TEventKind::KeyRepeat, code);
      if (kind == "keyup" || kind == "tap")
        add(frame, TEventKind::KeyUp, code);
    } else if (kind == "buttondown" || kind == "buttonup") {
      if (!need(1) || !parseInt(w[2], a) || a < 1 || a > 3)
        return fail("a button 1 to 3 expected");
      add(frame, kind == "buttondown" ? TEventKind::ButtonDown : TEventKind::ButtonUp,
          static_cast<int>(a));
    } else if (kind == "move" || kind == "click") {
      if (!need(2) || !parseInt(w[2], a) || !parseInt(w[3], b) || a < -32768 || a > 32767 ||
          b < -32768 || b > 32767)
        return fail("x and y expected");
      add(frame, TEventKind::PointerMove, 0, static_cast<int>(a), static_cast<int>(b));
      if (kind == "click") {
        // The button goes down at the same frame as the move, and comes up one frame later.
        add(frame, TEventKind::ButtonDown, 1);
        add(frame + 1, TEventKind::ButtonUp, 1);
      }
    } else if (kind == "touchdown" || kind == "touchmove") {
      long long f = 0;
      if (!need(3) || !parseInt(w[2], f) || f < 0 || f > 1000 || !parseInt(w[3], a) ||
          !parseInt(w[4], b) || a < -32768 || a > 32767 || b < -32768 || b > 32767)
        return fail("a finger, x and y expected");
      add(frame, kind == "touchdown" ? TEventKind::FingerDown : TEventKind::FingerMove,
          static_cast<int>(f), static_cast<int>(a), static_cast<int>(b));
    } else if (kind == "touchup") {
      if (!need(1) || !parseInt(w[2], a) || a < 0 || a > 1000)
        return fail("a finger expected");
      add(frame, TEventKind::FingerUp, static_cast<int>(a));
    } else if (kind == "padattach" || kind == "paddetach") {
      if (!need(1) || !parseInt(w[2], a) || a < 0 || a > 1000)
        return fail("a pad expected");
      add(frame, kind == "padattach" ? TEventKind::PadAdded : TEventKind::PadRemoved,
          static_cast<int>(a));
    } else if (kind == "paddown" || kind == "padup" || kind == "padpress") {
      // The button name is read only when the count is right, so w[3] is never looked at on a
      // short line.
      const int button = need(2) ? PadButtonFromName(w[3]) : -1;
      if (!need(2) || !parseInt(w[2], a) || a < 0 || a > 1000 || button < 0)
        return fail("a pad and a button expected");
      if (kind != "padup")
        add(frame, TEventKind::PadButtonDown, static_cast<int>(a), button);
      if (kind != "paddown")
        add(kind == "padpress" ? frame + 1 : frame, TEventKind::PadButtonUp, static_cast<int>(a),
            button);
    } else if (kind == "padstick") {
      long long p = 0;
      if (!need(3) || !parseInt(w[2], p) || p < 0 || p > 1000 || !parseInt(w[3], a) ||
          !parseInt(w[4], b) || a < -32768 || a > 32767 || b < -32768 || b > 32767)
        return fail("a pad, x and y expected");
      // The stick becomes two axis events, X before Y, with the axis number carried in x.
      add(frame, TEventKind::PadAxis, static_cast<int>(p), kPadAxisX, static_cast<int>(a));
      add(frame, TEventKind::PadAxis, static_cast<int>(p), kPadAxisY, static_cast<int>(b));
    } else if (kind == "wheel" || kind == "char") {
      if (!need(1) || !parseInt(w[2], a) || a < -1000000 || a > 1000000)
        return fail("a number expected");
      add(frame, kind == "wheel" ? TEventKind::Wheel : TEventKind::Character, static_cast<int>(a));
    } else if (kind == "focuslost" || kind == "focusgained" || kind == "close") {
      if (!need(0))
        return fail("no arguments expected");
      add(frame, kind == "focuslost"     ? TEventKind::Suspend
                 : kind == "focusgained" ? TEventKind::Resume
                                         : TEventKind::Close);
    } else if (kind == "end") {
      if (!need(0))
        return fail("no arguments expected");
      haveEnd = true;
      // If there is more than one end line, the last one read sets the end.
      script.endFrame = frame;
    } else {
      return fail("unknown event");
    }
  }
  // Lines may come in any frame order; events of the same frame keep the order of the file. For
  // example, "5 tap A" followed by "3 click 1 2" gives the move and the down at frame 3, the up at
  // frame 4, and then A down and up at frame 5.
  std::stable_sort(script.events.begin(), script.events.end(),
                   [](const TScriptEvent &x, const TScriptEvent &y) { return x.frame < y.frame; });
  if (!haveEnd)
    script.endFrame = script.events.empty() ? 1 : script.events.back().frame + 1;
  return script;
}
