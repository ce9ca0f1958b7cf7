// Streams written bit by bit for the decoder's limits: parameter sets of any
// frame size, slices that begin pictures, and delimiters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velarin::test {

// A Baseline SPS and its PPS (ids 0) for frames of WidthMbs x HeightMbs macroblocks.
std::vector<uint8_t> ParameterSets(uint32_t WidthMbs, uint32_t HeightMbs);
// An IDR slice of that PPS that begins its picture, its macroblocks Noise bytes of no meaning.
std::vector<uint8_t> IdrSlice(size_t Noise);
// Count access unit delimiters, with four-byte start codes.
std::vector<uint8_t> AccessUnitDelimiters(size_t Count);

}  // namespace velarin::test
