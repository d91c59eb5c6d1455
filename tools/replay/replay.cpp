// drayvane-replay: runs the game over the headless backend from an input
// script, for bug reports, tools and benchmarks.
//
//   drayvane-replay SCRIPT [--frames DIR] [--only N,N,...] [--program-folder DIR]
//   drayvane-replay --startup-figures
//   drayvane-replay --key-caps W H RATIO [FRAME.png OUT.png]
//
// SCRIPT is a file in the headless backend's script form ("-" reads standard
// input). --frames writes presented frames as DIR/frame-<frame>.png (all of
// them, or those of --only); the first frame that cannot be written stops the
// tool with one line and status 1. Paths are taken from the folder the tool
// was started in, though the game then works in its program folder. At the
// end the game's state is printed, one "name=value" a line; the exit status
// is the game's (0 Escape, 3 out of input). Paths are UTF-8 on every system.
// --startup-figures starts the game, and at its first prompt prints the time
// since the program started and the peak memory so far.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/startup.h"
#include "game/state.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/key_caps.h"
#include "platform/png.h"
#include "platform/png_write.h"
#include "platform/random.h"
#include "platform/system/system.h"

namespace {
const auto programStart = std::chrono::steady_clock::now();
std::string framesFolder;
std::set<long long> onlyFrames;

// A frame that cannot be written ends the run: every later one would fail too.
void writeFrame(const std::uint32_t *pixels, int w, int h, std::int64_t frame) {
  const std::string name = framesFolder + "/frame-" + std::to_string(frame) + ".png";
  if (WriteFramePng(name, pixels, w, h))
    return;
  std::fprintf(stderr, "drayvane-replay: could not write %s; stopped at frame %lld\n", name.c_str(),
               static_cast<long long>(frame));
  std::fflush(stdout);
  std::_Exit(1);
}

// A path as meant where the tool was started: the game changes the working
// directory to its program folder before the first frame. Through u8string,
// never the system's narrow code page, which lacks most letters.
std::string fromStartFolder(const std::string &path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(
      std::filesystem::path(std::u8string(path.begin(), path.end())), error);
  if (error)
    return path;
  const std::u8string name = absolute.lexically_normal().u8string();
  return std::string(name.begin(), name.end());
}

bool readWholeFile(const std::string &name, std::string &text) {
  std::int64_t length = 0;
  std::FILE *file = OpenFileForReading(name, length);
  if (file == nullptr)
    return false;
  text.assign(static_cast<std::size_t>(length), '\0');
  const bool read = std::fread(text.data(), 1, text.size(), file) == text.size();
  std::fclose(file);
  return read;
}

void printState() {
  using namespace game;
  std::printf("peak_kib=%lld\n", static_cast<long long>(PeakMemoryKib()));
  std::printf("credits=%d\ngridColumns=%d\ngridRows=%d\nshownShip=%d\ngridLinesHidden=%d\n"
              "battleView=%d\nmessageState=%d\ncarryLayer=%d\ncarriedItem=%d\nrepeatPlace=%d\n"
              "splatTimer=%d\nrandomState=%d\npresents=%zu\n",
              credits, gridColumns, gridRows, shownShip, gridLinesHidden, battleView, messageState,
              carryLayer, carriedItem, repeatPlace, splatTimer, randomState,
              Headless().presents().size());
  std::fflush(stdout);
}

int usage() {
  std::fprintf(stderr, "usage: drayvane-replay SCRIPT [--frames DIR] [--only N,N,...] "
                       "[--program-folder DIR]\n       drayvane-replay --startup-figures\n"
                       "       drayvane-replay --key-caps WIDTH HEIGHT PIXELS_PER_POINT\n");
  return 2;
}
// The screen a touch device shows for a 1024 x 768 frame picture: the frame
// scaled into its place beside the caps, none pressed.
int writeCapsScreen(const TCapsLayout &layout, const std::string &in, const std::string &out) {
  const std::optional<TPixmap> frame = DecodePngFile(fromStartFolder(in));
  if (!frame || frame->kind == TPixelKind::Grey || frame->width != 1024 || frame->height != 768) {
    std::fprintf(stderr, "drayvane-replay: %s is no 1024 x 768 colour picture\n", in.c_str());
    return 2;
  }
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(frame->width) * frame->height);
  const int bpp = frame->bytesPerPixel();
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint8_t *p = &frame->bytes[i * bpp];
    pixels[i] = 0xFF000000u | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  }
  std::vector<std::uint32_t> screen;
  ComposeScreen(layout, std::vector<bool>(layout.caps.size(), false), pixels.data(), screen);
  if (!WriteFramePng(fromStartFolder(out), screen.data(), layout.fit.screenW, layout.fit.screenH)) {
    std::fprintf(stderr, "drayvane-replay: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
} // namespace

int main(int argc, char **argv) {
  THeadlessBackend &backend = Headless();
  const std::vector<std::string> args = ProgramArguments(argc, argv);
  if (args.size() == 1 && args[0] == "--startup-figures") {
    backend.SetScript(*ParseScript("100000 end\n"));
    backend.SetPresentHook([](const std::uint32_t *, int, int, const TPresentRecord &r) {
      if (r.index != 2) // the two opening clears come first
        return;
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - programStart)
              .count();
      std::printf("startup_ms=%.3f\npeak_kib=%lld\n", ms, static_cast<long long>(PeakMemoryKib()));
      std::fflush(stdout);
      std::_Exit(0);
    });
    game::startUp();
    return 1;
  }
  if ((args.size() == 4 || args.size() == 6) && args[0] == "--key-caps") {
    // Where the frame and the caps lie on such a screen, for the browser tests.
    const TCapsLayout layout =
        LayOutKeyCaps(1024, 768, std::atoi(args[1].c_str()), std::atoi(args[2].c_str()),
                      std::atof(args[3].c_str()));
    if (args.size() == 6)
      return writeCapsScreen(layout, args[4], args[5]);
    std::printf("frame %d %d %d %d\n", layout.fit.x, layout.fit.y, layout.fit.w, layout.fit.h);
    for (const TKeyCap &k : layout.caps)
      std::printf("cap %d %d %d %d %d\n", k.code, k.x, k.y, k.w, k.h);
    return 0;
  }
  if (args.empty())
    return usage();
  std::string scriptText;
  if (args[0] == "-") {
    std::stringstream s;
    s << std::cin.rdbuf();
    scriptText = s.str();
  } else {
    if (!readWholeFile(fromStartFolder(args[0]), scriptText)) {
      std::fprintf(stderr, "drayvane-replay: cannot read %s\n", args[0].c_str());
      return 2;
    }
  }
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--frames" && i + 1 < args.size())
      framesFolder = fromStartFolder(args[++i]);
    else if (args[i] == "--program-folder" && i + 1 < args.size())
      backend.SetProgramFolder(fromStartFolder(args[++i]));
    else if (args[i] == "--only" && i + 1 < args.size()) {
      std::stringstream list(args[++i]);
      for (std::string n; std::getline(list, n, ',');)
        onlyFrames.insert(std::atoll(n.c_str()));
    } else
      return usage();
  }
  std::string error;
  std::optional<TScript> script = ParseScript(scriptText, &error);
  if (!script) {
    std::fprintf(stderr, "drayvane-replay: %s\n", error.c_str());
    return 2;
  }
  backend.SetScript(*script);
  if (!framesFolder.empty())
    backend.SetPresentHook([](const std::uint32_t *pixels, int w, int h, const TPresentRecord &r) {
      if (onlyFrames.empty() || onlyFrames.count(r.frame))
        writeFrame(pixels, w, h, r.frame);
    });
  std::atexit(printState);
  game::startUp();
  return 0;
}
