// A test fixture for the platform's input over a fresh headless backend: the
// game's display opened, then a script whose frames count from now (the
// first opening of a run presents two frames), played by plain game frames.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/backends/headless/headless_backend.h"
#include "platform/display.h"
#include "platform/input.h"

namespace drayvane_test {

class ScriptedRun : public ::testing::Test {
protected:
  // The backend is fresh when prepare runs: a test sets its screen there.
  template <typename Prepare> void startWith(const std::string &text, Prepare prepare) {
    Headless().Reset();
    prepare();
    ASSERT_NE(OpenDisplay(1024, 768, 32, 60, 0), nullptr);
    std::string error;
    std::optional<TScript> script = ParseScript(text + "100000 end\n", &error);
    ASSERT_TRUE(script) << error;
    base = Headless().frame();
    for (TScriptEvent &e : script->events)
      e.frame += base;
    script->endFrame += base;
    Headless().SetScript(*script);
  }
  void start(const std::string &text) {
    startWith(text, [] {});
  }
  std::int64_t frame() const { return Headless().frame() - base; }
  // Game frames up to the script's frame f, each asking one question that takes no key.
  void runTo(std::int64_t f) {
    while (frame() < f) {
      PointerX();
      Flip(-1);
    }
  }

  std::int64_t base = 0;
};

} // namespace drayvane_test
