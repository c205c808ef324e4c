#include "FitsFrame.h"

#include <fitsio.h>

#include <cstring>
#include <string>

namespace orbicap::indi {

namespace {

constexpr std::size_t kBlock = 2880;

std::string FitsError(int status) {
    char text[FLEN_STATUS] = {};
    fits_get_errstatus(status, text);
    return text;
}

// Bits per stored sample of an image type the library reports, 0 for types
// that are not camera frames.
int SampleBits(int imageType) {
    switch (imageType) {
    case BYTE_IMG:
    case SBYTE_IMG:
        return 8;
    case SHORT_IMG:
    case USHORT_IMG:
        return 16;
    default:
        return 0;
    }
}

} // namespace

bool DecodeFits(const void* data, std::size_t bytes, const FrameBounds& bounds, FitsFrame& frame,
                BlobFault& fault) {
    const std::optional<FitsLayout> layout = CheckFits(data, bytes, bounds, fault);
    if (!layout)
        return false;
    // The library reads whole blocks: it is given the header and the data in
    // whole blocks and nothing else, filled up with zeros where the BLOB ends
    // inside the last block.
    const std::size_t blocks = (layout->End() + kBlock - 1) / kBlock * kBlock;
    std::vector<std::uint8_t> filled;
    const void* image = data;
    if (bytes < blocks) {
        filled.assign(blocks, 0);
        std::memcpy(filled.data(), data, layout->End());
        image = filled.data();
    }
    // cfitsio wants a writable pointer even for a read-only memory file; it
    // does not write through it in READONLY mode.
    void* memory = const_cast<void*>(image);
    std::size_t size = blocks;
    fitsfile* file = nullptr;
    int status = 0;
    if (fits_open_memfile(&file, "frame.fits", READONLY, &memory, &size, 0, nullptr, &status)) {
        fault = {"unreadable FITS image", "unreadable FITS image: " + FitsError(status)};
        return false;
    }
    // The library must see the image the check saw, or the check said
    // nothing about what it will read.
    int bitpix = 0;
    int axes = 0;
    long lengths[2] = {};
    fits_get_img_param(file, 2, &bitpix, &axes, lengths, &status);
    if (status == 0 && (axes != 2 || lengths[0] != layout->width || lengths[1] != layout->height ||
                        SampleBits(bitpix) != layout->bitpix)) {
        int closeStatus = 0;
        fits_close_file(file, &closeStatus);
        fault = {"unreadable FITS image", "a FITS header that reads two ways"};
        return false;
    }
    frame.width = layout->width;
    frame.height = layout->height;
    frame.bitpix = layout->bitpix;
    frame.samples.resize(static_cast<std::size_t>(layout->width) *
                         static_cast<std::size_t>(layout->height));
    int anyNull = 0;
    unsigned short nullValue = 0;
    fits_read_img(file, TUSHORT, 1, static_cast<LONGLONG>(frame.samples.size()), &nullValue,
                  frame.samples.data(), &anyNull, &status);
    const bool ok = status == 0;
    if (!ok)
        fault = {"unreadable FITS image", "unreadable FITS image: " + FitsError(status)};
    int closeStatus = 0;
    fits_close_file(file, &closeStatus);
    return ok;
}

} // namespace orbicap::indi
