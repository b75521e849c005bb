/*
 * Checks parse_json by its results alone: texts it must take, texts it must refuse, and an object
 * read back through keys and find.
 */
#include "json_reader.h"

#include <gtest/gtest.h>

namespace {

// The reader is what tells calbrix's JSON valid, so it must refuse what is not.
TEST(JsonReader, AcceptsValidJson) {
  for (const char* text : {"{}", "[]", " 0 ", "-1.5e+3", "\"a\\u00e9\\ud83d\\ude00\"",
                           "{\"a\":[1,true,false,null,\"x\"]}", "\"☺⌂\""}) {
    std::string error;
    EXPECT_TRUE(e2e::parse_json(text, &error).has_value()) << text << ": " << error;
  }
}

TEST(JsonReader, RefusesInvalidJson) {
  // Among the byte strings, C3 lacks its second byte, C0 AF is an overlong slash and ED A0 80
  // encodes a surrogate.
  for (const char* text : {"", "{", "[1,]", "{\"a\":1,}", "{a:1}", "01", "1.", "+1", "'a'",
                           "\"a\tb\"", "\"\\x41\"", "\"\\ud800\"", "\"\xC3\"", "\"\xC0\xAF\"",
                           "\"\xED\xA0\x80\"", "true false", "tru", "{\"a\" 1}", "\"abc"}) {
    EXPECT_FALSE(e2e::parse_json(text).has_value()) << text;
  }
}

TEST(JsonReader, KeepsMembersInOrder) {
  const auto value = e2e::parse_json(R"({"b":1,"a":"x\"y"})");
  // ASSERT ends the test here, as the lines below dereference the value.
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->keys(), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(value->find("a")->string, "x\"y");
  EXPECT_EQ(value->find("b")->number, "1");
  EXPECT_EQ(value->find("c"), nullptr);
}

}  // namespace
