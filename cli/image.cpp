#include "image.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <symdyn/budget.h>
#include <symdyn/diagnostics.h>

#include "args.h"
#include "value_file.h"

namespace symdyn::cli {

// libpng reports through this callback; it must not return, and leaving through the process
// exit keeps libpng's longjmp out of C++ frames.
void png_fail(void* writer, const char* message) {
  static_cast<BitmapWriter*>(writer)->fail(message);
}

void png_write_bytes(void* writer, const uint8_t* data, std::size_t size) {
  static_cast<BitmapWriter*>(writer)->file_.stream().write(reinterpret_cast<const char*>(data),
                                                           static_cast<std::streamsize>(size));
}

namespace {

void png_write_callback(png_structp png, png_bytep data, png_size_t size) {
  png_write_bytes(png_get_io_ptr(png), data, size);
}

// The stream is flushed once, at the end.
void png_flush_callback(png_structp) {}

void png_error_callback(png_structp png, png_const_charp message) {
  png_fail(png_get_error_ptr(png), message);
}

void png_warning_callback(png_structp, png_const_charp) {}

}  // namespace

BitmapWriter::BitmapWriter(const std::string& path, ImageFormat format, uint32_t width,
                           uint32_t height)
    : path_(path),
      format_(format),
      width_(width),
      packed_(format == ImageFormat::kPngRgb ? 0 : (width + 7) / 8, 0) {
  if (!file_.open(path)) {
    std::fflush(stdout);
    print_error(open_failure(file_, path));
    std::exit(kExitInput);
  }
  if (format_ == ImageFormat::kPbm) {
    file_.stream() << "P4\n" << width << ' ' << height << '\n';
    return;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, png_error_callback,
                                            png_warning_callback);
  if (png == nullptr) fail("cannot start the PNG writer");
  png_ = png;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) fail("cannot start the PNG writer");
  info_ = info;
  png_set_write_fn(png, this, png_write_callback, png_flush_callback);
  // libpng refuses images of more than a million rows or columns unless told otherwise; ours
  // stay far below the format's own limit of 2^31 - 1.
  png_set_user_limits(png, width, height);
  if (format_ == ImageFormat::kPngRgb) {
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  } else {
    // One bit per pixel, 0 black and 1 white.
    png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  }
  png_write_info(png, info);
}

BitmapWriter::~BitmapWriter() {
  if (png_ != nullptr) {
    auto png = static_cast<png_structp>(png_);
    auto info = static_cast<png_infop>(info_);
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  }
}

void BitmapWriter::row(const std::vector<uint8_t>& ink) {
  check_cancel();
  std::fill(packed_.begin(), packed_.end(), 0);
  // Pixels from the most significant bit; PBM marks black with 1, the PNG gray scale with 0.
  for (uint32_t x = 0; x < width_; ++x) {
    if (ink[x] != 0) packed_[x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
  }
  if (format_ == ImageFormat::kPbm) {
    file_.stream().write(reinterpret_cast<const char*>(packed_.data()),
                         static_cast<std::streamsize>(packed_.size()));
    return;
  }
  for (auto& byte : packed_) byte = static_cast<uint8_t>(~byte);
  png_write_row(static_cast<png_structp>(png_), packed_.data());
}

void BitmapWriter::row_rgb(const std::vector<uint8_t>& rgb) {
  png_write_row(static_cast<png_structp>(png_), rgb.data());
}

void BitmapWriter::finish() {
  if (format_ != ImageFormat::kPbm) {
    png_write_end(static_cast<png_structp>(png_), static_cast<png_infop>(info_));
  }
  if (!file_.commit()) fail(file_.error());
}

void BitmapWriter::fail(const std::string& message) {
  file_.abandon();
  std::fflush(stdout);
  print_error("cannot write " + path_ + ": " + message);
  std::exit(kExitInput);
}

}  // namespace symdyn::cli
