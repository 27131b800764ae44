// Black-and-white and colour images written row by row, so that a space-time diagram of any
// height needs memory for one row only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <symdyn/atomicfile.h>

namespace symdyn::cli {

/// 1-bit gray PNG, raw PBM (P4), or 8-bit RGB PNG.
enum class ImageFormat { kPng, kPbm, kPngRgb };

/// Writes a width x height image to `path`, one row at a time, through a temporary file that
/// replaces `path` only when complete. Any failure (the file cannot be opened or written)
/// removes the partial file, leaves an earlier `path` intact and ends the process with an
/// "error: " line and status 1; an interrupt throws Cancelled from `row`.
class BitmapWriter {
 public:
  BitmapWriter(const std::string& path, ImageFormat format, uint32_t width, uint32_t height);
  ~BitmapWriter();
  BitmapWriter(const BitmapWriter&) = delete;
  BitmapWriter& operator=(const BitmapWriter&) = delete;

  /// One row: `ink[x]` non-zero paints pixel x black. Exactly `height` rows are written.
  void row(const std::vector<uint8_t>& ink);
  /// One row of an RGB image: three bytes (red, green, blue) per pixel.
  void row_rgb(const std::vector<uint8_t>& rgb);
  /// Completes and closes the file.
  void finish();

 private:
  [[noreturn]] void fail(const std::string& message);

  std::string path_;
  ImageFormat format_;
  uint32_t width_;
  AtomicFile file_;
  void* png_ = nullptr;   // png_structp
  void* info_ = nullptr;  // png_infop
  std::vector<uint8_t> packed_;

  friend void png_fail(void*, const char*);
  friend void png_write_bytes(void*, const uint8_t*, std::size_t);
};

}  // namespace symdyn::cli
