// Decoding of the PNG images a resource script names into the windowing layer's bitmap and cursor forms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tlv::rc {

struct EncodedImage {
    std::vector<std::uint8_t> data; // the resource bytes
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
};

// Reads the PNG at path as a bitmap resource: a 1-bit PNG becomes a monochrome bitmap, any other a
// 32-bit one. Returns false and sets error when the file cannot be read or decoded.
bool EncodeBitmap(const std::string& path, EncodedImage& out, std::string& error);

// Reads the PNG at path as a cursor resource with the given hot spot (checked to lie inside the image).
bool EncodeCursor(const std::string& path, int hotX, int hotY, EncodedImage& out, std::string& error);

} // namespace tlv::rc
