#pragma once
// Text pieces of the PDF reader's fonts: the glyph-name table, the single-byte
// table every simple font starts from, and the UTF-16 and UTF-8 conversions
// that turn a font's codes into text.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pdf {

// The code point a glyph name stands for, 0 when it names none. Looked up in
// order: the reader's own names (rupee, and minus as the plain hyphen-minus),
// the Adobe Glyph List, a one-character name (its byte), "uniXXXX" and
// "uXXXX[XX]" (hexadecimal). A u-name beyond U+10FFFF gives U+FFFD.
int32_t glyph_unicode(std::string_view name);

// The code point of each byte before a font's Differences change it: ASCII,
// Windows code page 1252 for 128-159 (0 where it leaves a code undefined) and
// Latin-1 above; 0 (no text) for the control codes 0-31.
const std::array<int32_t, 256>& base_unicode();

// Appends one code point in UTF-8. Code points are not checked (a lone
// surrogate is written in its three-byte form); one above U+10FFFF is written
// as U+FFFD.
void utf8_append(std::string& out, uint32_t cp);

// Appends the text of a glyph's code point from a font's single-byte table:
// the Latin ligatures U+FB00-U+FB06 (glyph names ff, fi, fl, ffi, ffl, st) as
// their letters, so that a statement's words read as typed; anything else as
// utf8_append writes it.
void append_glyph_text(std::string& out, int32_t cp);
// A ToUnicode text that is one Latin ligature becomes its letters, likewise.
void spell_ligature(std::string& text);

// Big-endian UTF-16 to UTF-8: a high unit followed by another unit makes a
// pair (the second is not checked); an odd last byte is dropped.
std::string utf16be_to_utf8(std::string_view bytes);

}  // namespace pdf
