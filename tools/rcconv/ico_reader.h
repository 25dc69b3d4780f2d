// ico_reader.h: decodes the images of an .ico file into 32-bit ARGB. Reads uncompressed
// 1, 4, 8, 24 and 32 bits a pixel; PNG-compressed images are refused.
#pragma once

#include "rc_model.h"

#include <string>
#include <vector>

namespace rcconv {

// Fills images from the file's bytes; on a malformed file returns false with a message that
// says what is wrong. Never reads outside the bytes given.
bool DecodeIco(const std::vector<uint8_t>& file, std::vector<DecodedImage>& images,
               std::string& error);

} // namespace rcconv
