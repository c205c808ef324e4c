#pragma once

#include <cstddef>
#include <cstdint>

namespace orbicap {

// Writes each grey sample three times (B, G, R): count samples in, 3 x count
// bytes out. The buffers must not overlap.
void ExpandGreyToBgr(const std::uint8_t* grey, std::size_t count, std::uint8_t* bgr);

// For 10-bit frames: every little-endian word (two bytes, read and written
// byte by byte) is shifted down by 2 in place, and its low byte goes out
// three times as with ExpandGreyToBgr.
void ReduceAndExpandTenBit(std::uint8_t* words, std::size_t count, std::uint8_t* bgr);

// The same for words of any significant bits (8..16): each is shifted down
// to its top 8 bits in place, whose low byte goes out three times.
void ReduceAndExpandWords(std::uint8_t* words, std::size_t count, std::uint8_t* bgr, int bits);

// Every little-endian word shifted down by `by` bits, in place.
void ShiftWordsDown(std::uint8_t* words, std::size_t count, int by);

} // namespace orbicap
