/*
 * Writes a bottom-up 32-bit picture to a file in one of four formats, chosen by position in a
 * table of MIME types and writer functions. BMP takes the rows as they are. PNG and JPEG first go
 * through a top-down RGB copy, and GIF through separate colour planes and a palette. A writer
 * reports success only if its closing call succeeded too, because buffered bytes may reach the
 * disk only then.
 */
#include "Render/ImageEncoders.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include "Runtime/StopPoll.h"

// A picture of many megapixels takes seconds to encode: every encoder looks at the run's stop between rows.

namespace {

// Closes the file on early returns and on a stop; the result of fclose is lost here, so the
// success path goes through Close instead.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Ownership is released before fclose so that the deleter cannot close the file a second time. A
// failed final flush, as on a full disk, makes this false.
bool Close(File& file) { return std::fclose(file.release()) == 0; }

// Lowest byte first, as BMP demands whatever the host's byte order: 3780 (0x0EC4) in 4 bytes
// becomes C4 0E 00 00.
void PutLittle(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A 32-bit BMP keeps the pixel rows as they are: bottom-up, blue, green, red, alpha.
bool WriteBmp(const std::string& path, const CImageRows& rows) {
  const std::uint32_t imageSize = static_cast<std::uint32_t>(rows.width) * rows.height * 4u;
  std::vector<std::uint8_t> header;
  header.push_back('B');
  header.push_back('M');
  // The pixels start at byte 54, after the 14-byte file header and the 40-byte info header, so a
  // 10 by 10 picture gives a file of 54 + 400 = 454 bytes.
  PutLittle(header, 54 + imageSize, 4);
  PutLittle(header, 0, 4);
  PutLittle(header, 54, 4);
  PutLittle(header, 40, 4);
  PutLittle(header, static_cast<std::uint32_t>(rows.width), 4);
  // A positive height tells BMP readers that the bottom row comes first, which is how the rows lie
  // in memory.
  PutLittle(header, static_cast<std::uint32_t>(rows.height), 4);
  PutLittle(header, 1, 2);
  PutLittle(header, 32, 2);
  PutLittle(header, 0, 4);
  PutLittle(header, imageSize, 4);
  // Horizontal and vertical resolution in pixels per metre; 3780 is about 96 dots per inch.
  PutLittle(header, 3780, 4);
  PutLittle(header, 3780, 4);
  PutLittle(header, 0, 4);
  PutLittle(header, 0, 4);
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  bool ok = std::fwrite(header.data(), 1, header.size(), file.get()) == header.size();
  const std::size_t rowBytes = static_cast<std::size_t>(rows.width) * 4u;
  for (int y = 0; ok && y < rows.height; ++y) {
    PollStop();
    ok = std::fwrite(rows.bits + static_cast<std::size_t>(y) * rowBytes, 1, rowBytes, file.get()) == rowBytes;
  }
  // Close stands first so that it also runs, and releases the file, after a failed write.
  return Close(file) && ok;
}

// PNG and JPEG want the top row first and red before blue. Alpha is dropped: the bytes 10, 20, 30,
// 255 become 30, 20, 10.
std::vector<std::uint8_t> TopDownRgb(const CImageRows& rows) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(rows.width) * rows.height * 3u);
  std::uint8_t* out = rgb.data();
  for (int y = 0; y < rows.height; ++y) {
    PollStop();
    const std::uint8_t* in = rows.Row(y);
    for (int x = 0; x < rows.width; ++x, in += 4) {
      *out++ = in[2];
      *out++ = in[1];
      *out++ = in[0];
    }
  }
  return rgb;
}

bool WritePng(const std::string& path, const CImageRows& rows) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  const std::vector<std::uint8_t> rgb = TopDownRgb(rows);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, where setjmp then returns non-zero; the jump
  // target must be set before the calls that can fail.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  // A stop between rows leaves through this guard.
  struct Writer {
    png_structp& png;
    png_infop& info;
    ~Writer() { png_destroy_write_struct(&png, &info); }
  } writer{png, info};
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width), static_cast<png_uint_32>(rows.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < rows.height; ++y) {
    PollStop();
    png_write_row(png, rgb.data() + static_cast<std::size_t>(y) * rows.width * 3u);
  }
  png_write_end(png, nullptr);
  return Close(file);
}

// The manager must stay the first member: the error handler receives a pointer to it and casts
// that to the whole JpegError to reach the jump buffer.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

bool WriteJpeg(const std::string& path, const CImageRows& rows) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  const std::vector<std::uint8_t> rgb = TopDownRgb(rows);
  jpeg_compress_struct jpeg{};
  JpegError error{};
  jpeg.err = jpeg_std_error(&error.manager);
  // The handler must not return to libjpeg, and the library's default one ends the process; the
  // jump turns an error into a false result.
  error.manager.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); };
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&jpeg);
    return false;
  }
  // The error manager has to be in place before this call, since creation itself can report
  // errors.
  jpeg_create_compress(&jpeg);
  jpeg_stdio_dest(&jpeg, file.get());
  jpeg.image_width = static_cast<JDIMENSION>(rows.width);
  jpeg.image_height = static_cast<JDIMENSION>(rows.height);
  jpeg.input_components = 3;
  jpeg.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set before; they also reset the quality, so
  // jpeg_set_quality comes after.
  jpeg_set_defaults(&jpeg);
  jpeg_set_quality(&jpeg, 90, TRUE);
  struct Compressor {
    jpeg_compress_struct& jpeg;
    ~Compressor() { jpeg_destroy_compress(&jpeg); }
  } compressor{jpeg};
  jpeg_start_compress(&jpeg, TRUE);
  // libjpeg advances next_scanline itself as rows are written, so it serves as the loop counter.
  while (jpeg.next_scanline < jpeg.image_height) {
    PollStop();
    JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + static_cast<std::size_t>(jpeg.next_scanline) * rows.width * 3u);
    jpeg_write_scanlines(&jpeg, &row, 1);
  }
  jpeg_finish_compress(&jpeg);
  return Close(file);
}

// GIF holds 256 colours: the picture is quantised to its own palette.
bool WriteGif(const std::string& path, const CImageRows& rows) {
  const std::size_t n = static_cast<std::size_t>(rows.width) * rows.height;
  // GifQuantizeBuffer takes one plane per colour and fills `index` with a palette position for
  // each pixel.
  std::vector<GifByteType> red(n), green(n), blue(n), index(n);
  for (int y = 0; y < rows.height; ++y) {
    PollStop();
    const std::uint8_t* in = rows.Row(y);
    for (int x = 0; x < rows.width; ++x, in += 4) {
      const std::size_t at = static_cast<std::size_t>(y) * rows.width + x;
      red[at] = in[2];
      green[at] = in[1];
      blue[at] = in[0];
    }
  }
  int colours = 256;
  GifColorType palette[256];
  if (GifQuantizeBuffer(static_cast<unsigned>(rows.width), static_cast<unsigned>(rows.height), &colours, red.data(),
                        green.data(), blue.data(), index.data(), palette) == GIF_ERROR)
    return false;
  int error = 0;
  // The file is created only after quantising has succeeded, so a failure there leaves an existing
  // file untouched.
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  if (!gif) return false;
  struct Output {
    GifFileType* gif;
    ColorMapObject* map;
    bool closed = false;
    ~Output() {
      GifFreeMapObject(map);
      int ignored = 0;
      if (!closed) EGifCloseFile(gif, &ignored);
    }
  } output{gif, GifMakeMapObject(256, palette)};
  // The palette goes out as the global colour map; the image passes no map of its own and so uses
  // that one.
  bool ok = output.map && EGifPutScreenDesc(gif, rows.width, rows.height, 8, 0, output.map) != GIF_ERROR &&
            EGifPutImageDesc(gif, 0, 0, rows.width, rows.height, false, nullptr) != GIF_ERROR;
  for (int y = 0; ok && y < rows.height; ++y) {
    PollStop();
    ok = EGifPutLine(gif, index.data() + static_cast<std::size_t>(y) * rows.width, rows.width) != GIF_ERROR;
  }
  // Set before the call because EGifCloseFile ends the use of the handle; the destructor must then
  // free only the colour map.
  output.closed = true;
  return EGifCloseFile(gif, &error) != GIF_ERROR && ok;
}

// The position in this table is the encoder number that callers pass around. It differs from the
// ImageType numbers: GIF is image type 1 but encoder 2.
const CImageEncoder kEncoders[] = {
    {u"image/bmp", WriteBmp},
    {u"image/jpeg", WriteJpeg},
    {u"image/gif", WriteGif},
    {u"image/png", WritePng},
};

}  // namespace

int ImageEncoderCount() { return static_cast<int>(std::size(kEncoders)); }
// The index is not checked here: it must lie from 0 to ImageEncoderCount() - 1.
const CImageEncoder& ImageEncoderAt(int index) { return kEncoders[index]; }
