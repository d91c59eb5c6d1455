// Guards the art's PNG files: however they are packed, the game's own decoder
// reads back exactly the pixels that were painted.
#include "platform/png.h"
#include "png_out.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct PackingCase {
  int colours; // painted colours, besides the clear pixels' black
  int width, height;
  int colourType; // as the file's header names it: 3 palette, 2 RGB
  int bitDepth;
};

// Widths that leave part of a row's last byte unused, at each index size.
const PackingCase kCases[] = {
    {0, 9, 3, 3, 1},     // all clear: one colour
    {1, 13, 5, 3, 1},    // black and one colour
    {3, 7, 4, 3, 2},     // four colours
    {4, 11, 6, 3, 4},    // five: four bits
    {16, 21, 3, 3, 8},   // seventeen: eight bits
    {255, 25, 11, 3, 8}, // 256 exactly
    {256, 25, 11, 2, 8}, // 257: too many for a palette
};

class ArtPng : public ::testing::TestWithParam<PackingCase> {};

TEST_P(ArtPng, DecodesToThePaintedPixelsInTheSmallestPacking) {
  const PackingCase c = GetParam();
  Canvas picture(c.width, c.height);
  // Colours spread over the picture in an order that is not the palette's.
  for (int i = 0; i < c.width * c.height; ++i) {
    const int colour = (i * 7) % (c.colours + 1); // 0 stays clear
    if (colour != 0)
      picture.set(i % c.width, i / c.width, rgb(colour, 255 - colour, colour * 3 % 256));
  }
  // A folder of each case's own: the cases may run side by side.
  const fs::path folder =
      fs::path(::testing::TempDir()) / ("art_png_test_" + std::to_string(c.colours + 1));
  fs::create_directories(folder);
  const fs::path file = folder / "picture.png";
  writePng(picture, file);

  std::vector<unsigned char> bytes;
  { // closed before the folder goes: Windows keeps an open file from removal
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_GT(bytes.size(), 26u);
  EXPECT_EQ(bytes[24], c.bitDepth);
  EXPECT_EQ(bytes[25], c.colourType);

  const auto decoded = DecodePngFile(file.string());
  ASSERT_TRUE(decoded.has_value());
  ASSERT_EQ(decoded->width, c.width);
  ASSERT_EQ(decoded->height, c.height);
  ASSERT_EQ(decoded->kind, TPixelKind::Rgb);
  EXPECT_EQ(decoded->bytes, picture.rgbBytes());
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Packings, ArtPng, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PackingCase> &info) {
                           return std::to_string(info.param.colours + 1) + "Colours";
                         });

} // namespace
