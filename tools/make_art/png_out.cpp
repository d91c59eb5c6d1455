// PNG encoding through libpng with no varying chunk, so every build writes the same bytes.
#include "png_out.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

[[noreturn]] void onError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

// One way of storing a picture: its colour type, bit depth and rows as
// libpng takes them, with the palette when there is one.
struct Layout {
  int colorType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  std::vector<png_color> palette;
  std::vector<std::uint8_t> bytes; // every row, packed
  std::size_t stride = 0;
};

// A picture of at most 256 colours is stored as indices into a palette, at
// the fewest bits an index needs; the decoder expands them to the same RGB.
Layout chooseLayout(const std::vector<std::uint8_t> &rgb, int width, int height) {
  Layout layout;
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::map<std::uint32_t, int> indexOf;
  std::vector<int> indices(pixels);
  for (std::size_t i = 0; i < pixels && indexOf.size() <= 256; ++i) {
    const std::uint32_t colour =
        (std::uint32_t{rgb[i * 3]} << 16) | (std::uint32_t{rgb[i * 3 + 1]} << 8) | rgb[i * 3 + 2];
    const auto [at, added] = indexOf.emplace(colour, static_cast<int>(indexOf.size()));
    if (added && indexOf.size() <= 256)
      layout.palette.push_back(png_color{static_cast<png_byte>(colour >> 16),
                                         static_cast<png_byte>(colour >> 8),
                                         static_cast<png_byte>(colour)});
    indices[i] = at->second;
  }
  if (indexOf.size() > 256) {
    layout.palette.clear();
    layout.bytes = rgb;
    layout.stride = static_cast<std::size_t>(width) * 3;
    return layout;
  }
  layout.colorType = PNG_COLOR_TYPE_PALETTE;
  layout.bitDepth = 1;
  while ((std::size_t{1} << layout.bitDepth) < layout.palette.size())
    layout.bitDepth *= 2;
  const int perByte = 8 / layout.bitDepth;
  layout.stride = (static_cast<std::size_t>(width) + perByte - 1) / perByte;
  layout.bytes.assign(layout.stride * static_cast<std::size_t>(height), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int index = indices[static_cast<std::size_t>(y) * width + x];
      const int shift = 8 - layout.bitDepth * (x % perByte + 1);
      layout.bytes[static_cast<std::size_t>(y) * layout.stride + x / perByte] |=
          static_cast<std::uint8_t>(index << shift);
    }
  return layout;
}

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto *out = static_cast<std::vector<std::uint8_t> *>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
void flushNothing(png_structp) {}

// Everything libpng may jump past lives in the caller, so no destructor is skipped.
bool encode(std::vector<std::uint8_t> &out, const Layout &layout, int width,
            const std::vector<png_bytep> &rows, int filters, int strategy) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
  if (png == nullptr)
    return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, appendBytes, flushNothing);
  png_set_compression_level(png, 9);
  png_set_compression_strategy(png, strategy);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(rows.size()),
               layout.bitDepth, layout.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!layout.palette.empty())
    png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

} // namespace

void writePng(const Canvas &picture, const std::filesystem::path &path) {
  const Layout layout = chooseLayout(picture.rgbBytes(), picture.width(), picture.height());
  std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height()));
  for (std::size_t y = 0; y < rows.size(); ++y)
    rows[y] = const_cast<png_bytep>(layout.bytes.data()) + y * layout.stride;
  // The art is sent to every player of the web page: the smallest of a few
  // ways of filtering and packing the rows, all of them lossless.
  std::vector<std::uint8_t> smallest;
  for (const int filters : {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG,
                            PNG_FILTER_PAETH, PNG_ALL_FILTERS})
    for (const int strategy : {Z_DEFAULT_STRATEGY, Z_FILTERED}) {
      std::vector<std::uint8_t> encoded;
      if (!encode(encoded, layout, picture.width(), rows, filters, strategy))
        throw std::runtime_error("cannot encode " + path.string());
      if (smallest.empty() || encoded.size() < smallest.size())
        smallest.swap(encoded);
    }

  // A name no saved design or picture of the game ever has.
  std::string tempName = ".";
  tempName += path.filename().string();
  tempName += ".writing";
  std::filesystem::path temp = path;
  temp.replace_filename(tempName);

  std::FILE *file = std::fopen(temp.string().c_str(), "wb");
  if (file == nullptr)
    throw std::runtime_error("cannot create " + temp.string());
  const bool written = std::fwrite(smallest.data(), 1, smallest.size(), file) == smallest.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    throw std::runtime_error("cannot write " + temp.string());
  }
  std::error_code error;
  std::filesystem::rename(temp, path, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    throw std::runtime_error("cannot replace " + path.string() + ": " + error.message());
  }
}
