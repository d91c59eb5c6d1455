// Files as bytes for the tests of slot files and streams: read whole, written
// whole, and one save of a slot through the game's replacing stream.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/platform.h"

namespace drayvane_test {

using TBytes = std::vector<unsigned char>;

inline TBytes readFile(const std::filesystem::path &name) {
  std::ifstream in(name, std::ios::binary);
  return TBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::filesystem::path &name, const TBytes &bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// One save of "slot.sdx" through the replacing stream; false when it was not
// opened or raised the write error.
inline bool saveSlot(const TBytes &bytes) {
  const int out = OpenForReplacing(u"slot.sdx");
  if (out == 0)
    return false;
  bool saved = true;
  try {
    WriteBytes(out, bytes.data(), bytes.size());
    Flush(out);
    Commit(out);
  } catch (const TStreamWriteException &) {
    saved = false;
  }
  Close(out);
  return saved;
}

} // namespace drayvane_test
