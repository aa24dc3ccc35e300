#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes an 8-bit RGB image (rows top to bottom, 3 bytes a pixel) as a PNG
// file with stored (uncompressed) deflate blocks. Returns false on I/O errors.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb);
