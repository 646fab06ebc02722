// PNG and JPEG decoding with a pixel limit, and PNG and JPEG encoding.
// libpng's simplified API reads the header before any pixel memory is taken;
// libjpeg-turbo errors and warnings (a cut-short file) come back as PictureError.
#include "platform/picture.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <png.h>

namespace plat {

namespace {

const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

[[noreturn]] void damaged(const std::string& detail) {
    throw PictureError("The picture is damaged or cut short (" + detail + ")");
}

// Throws unless both sides are positive and their product is within the limit; a product equal to
// max_pixels passes. The sides come in as long long so that the product does not overflow: 5000 x
// 4000 gives 20,000,000, refused under a limit of 16,000,000.
void check_limit(long long width, long long height, long long max_pixels) {
    if (width <= 0 || height <= 0) damaged("it has no pixels");
    if (width * height > max_pixels)
        throw PictureError("The picture is too large (" + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels; at most " +
                           std::to_string(max_pixels) + ")");
}

// ---- PNG ---------------------------------------------------------------------

struct PngImage {
    // Owns libpng's read state, so a throw from any step of decode_png still releases it. The
    // version has to be set before the first libpng call, which rejects a structure without it.
    png_image image{};
    PngImage() { image.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image); }
};

Picture decode_png(std::string_view bytes, long long max_pixels, bool size_only) {
    PngImage png;
    if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size()))
        damaged(png.image.message);
    Picture pic;
    // The sides are known from the header here, so an oversized picture is refused before the
    // resize below asks for its memory.
    check_limit(png.image.width, png.image.height, max_pixels);
    pic.width = static_cast<int>(png.image.width);
    pic.height = static_cast<int>(png.image.height);
    if (size_only) return pic;
    // The format is set after the header read, which fills in the file's own, and before
    // PNG_IMAGE_SIZE, which depends on it. libpng then converts grey, palette and 16-bit files to
    // four 8-bit channels.
    png.image.format = PNG_FORMAT_RGBA;
    pic.rgba.resize(PNG_IMAGE_SIZE(png.image));
    // A row stride of 0 means rows packed without gaps, matching the size just reserved. No
    // background colour is needed because alpha is kept.
    if (!png_image_finish_read(&png.image, nullptr, pic.rgba.data(), 0, nullptr))
        damaged(png.image.message);
    return pic;
}

// ---- JPEG --------------------------------------------------------------------

struct JpegErrors {
    // mgr must stay the first member: libjpeg holds a pointer to it alone, and jpeg_fail casts
    // that pointer back to the whole structure to reach jump and message.
    jpeg_error_mgr mgr{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
};

// libjpeg requires that its error handler never returns, and the default one ends the process.
// This one formats the text into err, which outlives the codec object, then jumps to the setjmp of
// the running decode or encode.
void jpeg_fail(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings (level -1) such as "Premature end of JPEG file" mean pixels were
// made up: the picture is refused rather than drawn half grey. Trace
// messages (levels above 0) are dropped.
void jpeg_note(j_common_ptr cinfo, int level) {
    if (level < 0) jpeg_fail(cinfo);
}

// Reads the header, checks the limit, then decodes row by row into one RGBA buffer. An error
// inside libjpeg lands in the setjmp branch, which becomes a PictureError. cinfo has no
// destructor, so the exits written here destroy it by hand.
Picture decode_jpeg(std::string_view bytes, long long max_pixels, bool size_only) {
    jpeg_decompress_struct cinfo{};
    JpegErrors err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_fail;
    err.mgr.emit_message = jpeg_note;
    Picture pic;
    // Nothing with a destructor is created between setjmp and the last libjpeg
    // call but `pic`, which was made before it.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        damaged(err.message);
    }
    jpeg_create_decompress(&cinfo);
    // libjpeg reads straight from the caller's bytes without copying them, so they must stay in
    // place until decoding ends.
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    const long long w = cinfo.image_width, h = cinfo.image_height;
    // The same conditions as in check_limit are tested first so that the decoder can be released
    // before that function throws; inside this branch it always does.
    if (w <= 0 || h <= 0 || w * h > max_pixels) {
        jpeg_destroy_decompress(&cinfo);
        check_limit(w, h, max_pixels);
    }
    pic.width = static_cast<int>(w);
    pic.height = static_cast<int>(h);
    if (size_only) {
        jpeg_destroy_decompress(&cinfo);
        return pic;
    }
    // libjpeg turns YCCK into CMYK but has no conversion from CMYK to RGB, so ink pictures are
    // fetched as CMYK and converted below. Both output formats take four bytes a pixel, so one
    // buffer size fits and the conversion can work in place.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    pic.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        // jpeg_read_scanlines moves output_scanline on, which ends the loop. For a picture 100
        // pixels wide, row 3 starts at byte 1200.
        JSAMPROW row = pic.rgba.data() + static_cast<size_t>(cinfo.output_scanline) * w * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    const bool adobe_inverted = cinfo.saw_Adobe_marker;
    jpeg_destroy_decompress(&cinfo);
    if (cmyk) {
        // CMYK to RGB; Adobe's files store the inks inverted.
        for (size_t i = 0; i < pic.rgba.size(); i += 4) {
            int c = pic.rgba[i], m = pic.rgba[i + 1], y = pic.rgba[i + 2], k = pic.rgba[i + 3];
            // From here on 255 means no ink. Without the Adobe marker, a cyan ink of 55 becomes
            // 200 and a black ink of 127 becomes 128, giving red 200 * 128 / 255 = 100.
            if (!adobe_inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
            pic.rgba[i] = static_cast<std::uint8_t>(c * k / 255);
            pic.rgba[i + 1] = static_cast<std::uint8_t>(m * k / 255);
            pic.rgba[i + 2] = static_cast<std::uint8_t>(y * k / 255);
            // The fourth byte held black until now, which is why all four inks are read out before
            // any is overwritten.
            pic.rgba[i + 3] = 255;
        }
    }
    return pic;
}

// The leading bytes choose the decoder. With size_only the result has its sides set and rgba left
// empty.
Picture decode(std::string_view bytes, long long max_pixels, bool size_only) {
    switch (picture_kind(bytes)) {
    case PictureKind::Png: return decode_png(bytes, max_pixels, size_only);
    case PictureKind::Jpeg: return decode_jpeg(bytes, max_pixels, size_only);
    case PictureKind::Unknown: break;
    }
    throw PictureError("The picture is not a PNG or JPEG file");
}

// Shared by the JPEG encoders. stride is the distance in bytes between row starts and may exceed
// width * components; components must agree with space, 3 for JCS_RGB and 4 for JCS_EXT_BGRX. The
// pixel buffer's length is not known here, so the caller must supply every row.
std::string encode_jpeg_rows(const std::uint8_t* pixels, int width, int height, int stride,
                             J_COLOR_SPACE space, int components, int quality) {
    if (width <= 0 || height <= 0) throw PictureError("The picture has no pixels to store");
    jpeg_compress_struct cinfo{};
    JpegErrors err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_fail;
    unsigned char* out = nullptr;
    unsigned long out_size = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(out);
        throw PictureError(std::string("The picture could not be stored as JPEG (") +
                           err.message + ")");
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &out, &out_size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    // The defaults depend on in_color_space, so that is set first. They also reset the quality, so
    // jpeg_set_quality has to follow.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // The cast is there because libjpeg's row type is not const; the compressor just reads the
        // row. With a stride of 32, row 2 starts at byte 64.
        JSAMPROW row = const_cast<JSAMPROW>(pixels + static_cast<size_t>(cinfo.next_scanline) *
                                                         static_cast<size_t>(stride));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Finishing writes out the remaining data and settles out and out_size, so the bytes can be
    // copied after it and not before.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<const char*>(out), out_size);
    std::free(out);
    return bytes;
}

}  // namespace

PictureKind picture_kind(std::string_view bytes) {
    // Each length test guards the byte reads after it, so short or empty input ends as Unknown.
    // The casts below matter where char is signed: 0xFF would otherwise compare as -1.
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0)
        return PictureKind::Png;
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF)
        return PictureKind::Jpeg;
    return PictureKind::Unknown;
}

Picture decode_picture(std::string_view bytes, long long max_pixels) {
    return decode(bytes, max_pixels, false);
}

// Works from the header, so damage in the pixel data goes unnoticed here. The default pixel limit
// still applies: a larger picture throws instead of reporting its size.
PictureSize picture_size(std::string_view bytes) {
    Picture p = decode(bytes, kDefaultMaxPixels, true);
    return {p.width, p.height};
}

std::string encode_png(const Picture& picture) {
    // libpng is given a bare pointer and reads width * height * 4 bytes from it, so the buffer
    // must match exactly: 10 x 5 pixels need 200 bytes.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() != static_cast<size_t>(picture.width) * picture.height * 4)
        throw PictureError("The picture has no pixels to store");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no output buffer libpng just works out the encoded size. The second call then writes
    // into a string of that length, and size comes back as the number of bytes written.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.rgba.data(), 0, nullptr))
        throw PictureError(std::string("The picture could not be stored as PNG (") +
                           image.message + ")");
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, picture.rgba.data(), 0, nullptr))
        throw PictureError(std::string("The picture could not be stored as PNG (") +
                           image.message + ")");
    out.resize(size);
    png_image_free(&image);
    return out;
}

std::string encode_jpeg(const Picture& picture, int quality) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() != static_cast<size_t>(picture.width) * picture.height * 4)
        throw PictureError("The picture has no pixels to store");
    // Alpha is laid over white, as the picture would look on paper.
    std::vector<std::uint8_t> rgb(static_cast<size_t>(picture.width) * picture.height * 3);
    // i steps over four bytes and j over three, dropping alpha. Adding 127 rounds to the nearest
    // value: a channel of 103 at alpha 200 gives 20600 + 14025 + 127 = 34752, and / 255 is 136,
    // where plain division would give 135.
    for (size_t i = 0, j = 0; i < picture.rgba.size(); i += 4, j += 3) {
        const int a = picture.rgba[i + 3];
        for (int c = 0; c < 3; ++c)
            rgb[j + c] = static_cast<std::uint8_t>((picture.rgba[i + c] * a + 255 * (255 - a) + 127) / 255);
    }
    return encode_jpeg_rgb(rgb.data(), picture.width, picture.height, picture.width * 3, quality);
}

std::string encode_jpeg_rgb(const std::uint8_t* rgb, int width, int height, int stride,
                            int quality) {
    return encode_jpeg_rows(rgb, width, height, stride, JCS_RGB, 3, quality);
}

// The fourth byte of each pixel is padding that libjpeg-turbo skips, so no alpha is blended here,
// unlike in encode_jpeg.
std::string encode_jpeg_bgrx(const std::uint8_t* bgrx, int width, int height, int stride,
                             int quality) {
    return encode_jpeg_rows(bgrx, width, height, stride, JCS_EXT_BGRX, 4, quality);
}

}  // namespace plat
