// The fuzzer's input read as a run of choices: a byte at a time or a piece
// of it, zeros once it is used up, so that every input plays out whole.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

class TBytes {
 public:
  TBytes(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}
  bool More() const { return FAt < FSize; }
  std::uint8_t Byte() { return FAt < FSize ? FData[FAt++] : 0; }
  std::string Take(std::size_t n) {
    n = std::min(n, FSize - FAt);
    std::string text(reinterpret_cast<const char*>(FData + FAt), n);
    FAt += n;
    return text;
  }

 private:
  const std::uint8_t* FData;
  std::size_t FSize;
  std::size_t FAt = 0;
};
