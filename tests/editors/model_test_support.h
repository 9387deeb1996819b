// What the configuration model tests share: fixture files, bytes of an image,
// the member order of a file, and the refusal of a text too long for its field.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "editors/kx_config.h"

inline std::string Fixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(TW_FIXTURES_DIR) / name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline unsigned Byte(const std::string& image, std::size_t offset) {
  return static_cast<unsigned char>(image.at(offset));
}

// The members of a JSON object text in their order, each followed by a space.
inline std::string KeysOf(const std::string& json) {
  const auto object = nlohmann::ordered_json::parse(json);  // items() only refers to it
  std::string keys;
  for (const auto& [key, value] : object.items()) keys += key + " ";
  return keys;
}

// What WrittenByte gives when ToDevice refuses a selection left without a
// choice (TFieldNotChosen) rather than write a byte that reads back otherwise.
inline constexpr unsigned kNotChosen = 0x100;
template <class TModel>
unsigned WrittenByte(TModel& model, std::size_t offset) {
  try {
    return Byte(model.ToDevice(), offset);
  } catch (const TFieldNotChosen&) {
    return kNotChosen;
  }
}

// ToDevice refuses the model's data with TFieldTooLong naming `field` and `limit`.
template <class TModel>
void ExpectTooLong(TModel& model, const std::string& field, std::size_t limit) {
  try {
    model.ToDevice();
    ADD_FAILURE() << field << ": no TFieldTooLong";
  } catch (const TFieldTooLong& e) {
    EXPECT_EQ(e.Field(), field);
    EXPECT_EQ(e.Limit(), limit);
  }
}
