// Makes the game's icon at one size from a picture of its art: enlarged by
// the largest whole factor that fits, centred, black made see-through. A name
// ending in .ico gets a Windows icon file holding that picture as a PNG.
// "maskable" makes an opaque icon on black with the art inside the middle
// circle that a home screen's mask always leaves (80 % of the width), for
// launchers that cut icons to their own shape.
// A PNG of few colours is stored with a palette, at the strongest compression.
// Usage: make_icon PICTURE.png SIZE ICON.png|ICON.ico [maskable]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <png.h>

#include "platform/png.h"

namespace {
void put16(std::vector<unsigned char> &out, unsigned value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>(value >> 8));
}
void put32(std::vector<unsigned char> &out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

bool endsWith(const std::string &name, const std::string &end) {
  return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
}

// One picture of up to 256 x 256 pixels, stored as a PNG, which Windows reads since Vista.
bool writeIconFile(png_image &image, const std::vector<std::uint8_t> &rgba, const char *name) {
  png_alloc_size_t bytes = 0;
  if (!png_image_write_get_memory_size(image, bytes, 0, rgba.data(), 0, nullptr))
    return false;
  std::vector<unsigned char> picture(bytes);
  if (!png_image_write_to_memory(&image, picture.data(), &bytes, 0, rgba.data(), 0, nullptr))
    return false;
  picture.resize(bytes);
  std::vector<unsigned char> icon;
  put16(icon, 0);
  put16(icon, 1);                                                 // an icon
  put16(icon, 1);                                                 // one picture
  icon.push_back(static_cast<unsigned char>(image.width & 0xFF)); // 0 stands for 256
  icon.push_back(static_cast<unsigned char>(image.height & 0xFF));
  icon.push_back(0); // no palette
  icon.push_back(0);
  put16(icon, 1);  // colour planes
  put16(icon, 32); // bits a pixel
  put32(icon, static_cast<std::uint32_t>(picture.size()));
  put32(icon, 6 + 16); // where the picture starts
  icon.insert(icon.end(), picture.begin(), picture.end());
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(icon.data()), static_cast<std::streamsize>(icon.size()));
  return static_cast<bool>(out);
}
// libpng reports a failure by a jump back into these two; nothing lives
// across the jump but the answer.
void startPng(png_structp png, png_infop info, std::FILE *out, int size, int depth, int type) {
  png_init_io(png, out);
  png_set_compression_level(png, 9);
  png_set_compression_mem_level(png, 9);
  png_set_filter(png, 0, type == PNG_COLOR_TYPE_PALETTE ? PNG_FILTER_NONE : PNG_ALL_FILTERS);
  png_set_IHDR(png, info, size, size, depth, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
}

bool writePaletted(png_structp png, png_infop info, std::FILE *out,
                   const std::map<std::uint32_t, int> &index,
                   const std::vector<std::uint8_t> &indices, int size) {
  if (setjmp(png_jmpbuf(png)) != 0)
    return false;
  // The smallest depth that holds the palette.
  int depth = 8;
  for (int d : {1, 2, 4})
    if (index.size() <= (1u << d)) {
      depth = d;
      break;
    }
  startPng(png, info, out, size, depth, PNG_COLOR_TYPE_PALETTE);
  png_color colours[256];
  png_byte alphas[256];
  bool opaque = true;
  for (const auto &[colour, at] : index) {
    colours[at] = {static_cast<png_byte>(colour >> 24), static_cast<png_byte>(colour >> 16),
                   static_cast<png_byte>(colour >> 8)};
    alphas[at] = static_cast<png_byte>(colour & 0xFF);
    opaque = opaque && alphas[at] == 255;
  }
  png_set_PLTE(png, info, colours, static_cast<int>(index.size()));
  if (!opaque)
    png_set_tRNS(png, info, alphas, static_cast<int>(index.size()), nullptr);
  png_write_info(png, info);
  if (depth < 8)
    png_set_packing(png);
  for (int y = 0; y < size; ++y)
    png_write_row(png, &indices[static_cast<std::size_t>(y) * size]);
  png_write_end(png, nullptr);
  return true;
}

bool writeRgba(png_structp png, png_infop info, std::FILE *out,
               const std::vector<std::uint8_t> &rgba, int size) {
  if (setjmp(png_jmpbuf(png)) != 0)
    return false;
  startPng(png, info, out, size, 8, PNG_COLOR_TYPE_RGBA);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y)
    png_write_row(png, &rgba[static_cast<std::size_t>(y) * size * 4]);
  png_write_end(png, nullptr);
  return true;
}

// The icon with a palette when it has at most 256 colours (see-through
// ones included), else as RGBA; zlib's strongest level, every filter tried.
bool writeSmallPng(const std::vector<std::uint8_t> &rgba, int size, const char *name) {
  std::map<std::uint32_t, int> index;
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(size) * size);
  for (std::size_t i = 0; i < indices.size() && index.size() <= 256; ++i) {
    const std::uint8_t *p = &rgba[i * 4];
    // Every fully see-through pixel is one colour.
    const std::uint32_t colour =
        p[3] == 0 ? 0 : (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | p[2] << 8 | p[3]);
    const auto found = index.emplace(colour, static_cast<int>(index.size())).first;
    indices[i] = static_cast<std::uint8_t>(found->second & 0xFF);
  }
  const bool paletted = index.size() <= 256;
  std::FILE *out = std::fopen(name, "wb");
  if (!out)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool written = info && (paletted ? writePaletted(png, info, out, index, indices, size)
                                         : writeRgba(png, info, out, rgba, size));
  png_destroy_write_struct(&png, &info);
  return std::fclose(out) == 0 && written;
}
} // namespace

int main(int argc, char **argv) {
  const bool maskable = argc == 5 && std::string(argv[4]) == "maskable";
  if (argc != 4 && !maskable) {
    std::fprintf(stderr, "usage: make_icon PICTURE.png SIZE ICON.png|ICON.ico [maskable]\n");
    return 2;
  }
  const std::optional<TPixmap> art = DecodePngFile(argv[1]);
  const int size = std::atoi(argv[2]);
  if (!art || art->width <= 0 || art->height <= 0 || size <= 0) {
    std::fprintf(stderr, "make_icon: cannot read %s or bad size %s\n", argv[1], argv[2]);
    return 1;
  }
  // Whole factors keep every pixel of the art the same size; a picture
  // larger than the icon is shown at 1x, cut to the icon.
  const int longest = art->width > art->height ? art->width : art->height;
  // The square inside the mask's circle: 80 % of the width across, so
  // 80 % / sqrt(2), a little over 56 %, on a side.
  const int room = maskable ? size * 56 / 100 : size;
  const int factor = longest < room ? room / longest : 1;
  const int left = (size - art->width * factor) / 2, top = (size - art->height * factor) / 2;
  const int bpp = art->bytesPerPixel();
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4, 0);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int ax = x - left, ay = y - top;
      std::uint8_t *q = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      if (maskable)
        q[3] = 255; // black behind the art, to the edges
      if (ax < 0 || ay < 0 || ax >= art->width * factor || ay >= art->height * factor)
        continue;
      const std::uint8_t *p =
          &art->bytes[(static_cast<std::size_t>(ay / factor) * art->width + ax / factor) * bpp];
      const std::uint8_t r = p[0], g = bpp >= 3 ? p[1] : p[0], b = bpp >= 3 ? p[2] : p[0];
      // Black is the art's see-through colour.
      const std::uint8_t a = bpp == 4 ? p[3] : ((r | g | b) != 0 ? 255 : 0);
      if (a == 0)
        continue;
      q[0] = r;
      q[1] = g;
      q[2] = b;
      q[3] = maskable ? 255 : a;
    }
  png_image image{}; // each simplified write frees its own state
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  const bool written = endsWith(argv[3], ".ico")
                           ? size <= 256 && writeIconFile(image, rgba, argv[3])
                           : writeSmallPng(rgba, size, argv[3]);
  if (!written) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
