// Decodes PNG images with the toolkit's image reader and lays out their pixels as resource bytes.
#include "Image.h"

#include "win/ResourceFormat.h"

#include <QImage>
#include <fstream>

namespace tlv::rc {
namespace {

// Bytes go out lowest first whatever the host's byte order: 0x11223344 is stored as 44 33 22 11.
// The signed widths, heights and hot spots passed in convert to unsigned on the call.
void PutDword(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutWord(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Tells from the PNG header whether the file stores one bit per pixel (grey or palette).
bool IsOneBitPng(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // 26 bytes reach just past the two fields needed: 8 of signature, 8 of chunk length and type,
    // then width and height at 16 to 23, bit depth at 24 and colour type at 25. A shorter file
    // counts as not one-bit.
    unsigned char head[26] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head))
        return false;
    const unsigned char sig[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    for (int i = 0; i < 8; ++i)
        if (head[i] != sig[i])
            return false;
    int bitDepth = head[24], colourType = head[25];
    return bitDepth == 1 && (colourType == 0 || colourType == 3);
}

bool Load(const std::string& path, QImage& image, std::string& error)
{
    // Opening the file first lets a missing file and a file that is not a PNG give different
    // messages.
    std::ifstream probe(path, std::ios::binary);
    if (!probe) {
        error = "cannot open image file '" + path + "'";
        return false;
    }
    if (!image.load(QString::fromStdString(path), "PNG")) {
        error = "cannot decode image file '" + path + "' as PNG";
        return false;
    }
    return true;
}

} // namespace

bool EncodeBitmap(const std::string& path, EncodedImage& out, std::string& error)
{
    QImage image;
    if (!Load(path, image, error))
        return false;
    // The depth has to come from the file's header, because the conversion to RGB32 below gives
    // every image the same 32-bit pixels.
    const bool mono = IsOneBitPng(path);
    QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    out = {};
    out.width = rgb.width();
    out.height = rgb.height();
    out.bitsPerPixel = mono ? 1 : 32;
    // The header is 4 + 4 + 2 + 2 = 12 bytes, the size asserted in EncodeCursor; the pixel rows
    // follow directly, top row first.
    PutDword(out.data, out.width);
    PutDword(out.data, out.height);
    PutWord(out.data, static_cast<std::uint16_t>(out.bitsPerPixel));
    PutWord(out.data, 0);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        if (!mono) {
            // The mask clears the top byte, which carries no colour in RGB32.
            for (int x = 0; x < rgb.width(); ++x)
                PutDword(out.data, row[x] & 0x00FFFFFFu);
            continue;
        }
        std::uint8_t byte = 0;
        for (int x = 0; x < rgb.width(); ++x) {
            if (qGray(row[x]) >= 128)
                byte |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            // A byte is written when its eight bits are full or the row ends, so each row starts
            // on a fresh byte. A row of 10 pixels takes 2 bytes, the second using only its top two
            // bits.
            if (x % 8 == 7 || x == rgb.width() - 1) {
                out.data.push_back(byte);
                byte = 0;
            }
        }
    }
    return true;
}

bool EncodeCursor(const std::string& path, int hotX, int hotY, EncodedImage& out, std::string& error)
{
    QImage image;
    if (!Load(path, image, error))
        return false;
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // The conversion keeps the image's size, so valid positions run from 0 to width - 1 and height
    // - 1. The check comes before out is touched, so a bad hot spot leaves it unchanged.
    if (hotX < 0 || hotY < 0 || hotX >= argb.width() || hotY >= argb.height()) {
        error = "hot spot " + std::to_string(hotX) + "," + std::to_string(hotY) + " lies outside the "
            + std::to_string(argb.width()) + "x" + std::to_string(argb.height()) + " cursor image";
        return false;
    }
    out = {};
    out.width = argb.width();
    out.height = argb.height();
    out.bitsPerPixel = 32;
    PutDword(out.data, out.width);
    PutDword(out.data, out.height);
    PutDword(out.data, hotX);
    PutDword(out.data, hotY);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            PutDword(out.data, row[x]);
    }
    // Ties the bytes written by hand here and in EncodeBitmap to the shared format header: if
    // either size constant changes, the build stops until the writers are looked at again.
    static_assert(win::resfmt::kCursorHeaderSize == 16 && win::resfmt::kBitmapHeaderSize == 12);
    return true;
}

} // namespace tlv::rc
