#include "util/byte_scan.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace records_app {
namespace {

// The first byte of `word` below `limit`, byte by byte.
std::size_t first_below_by_bytes(std::uint64_t word, unsigned limit) {
  for (std::size_t at = 0; at < 8; ++at) {
    if (((word >> (8 * at)) & 0xff) < limit) return at;
  }
  return 8;
}

std::uint64_t word_of(const unsigned char (&bytes)[8]) {
  std::uint64_t word = 0;
  for (std::size_t at = 0; at < 8; ++at) {
    word |= std::uint64_t{bytes[at]} << (8 * at);
  }
  return word;
}

template <unsigned Limit>
void check_words() {
  // Bytes that must never stop a scan: the limit itself (which a borrow
  // from below turns into 0xff), just above it, the last byte whose top bit
  // is clear, and the high half, whose top bit is set already.
  std::vector<unsigned> passed = {Limit, Limit + 1, 0x80, 0x81, 0xfe, 0xff};
  if (Limit <= 0x7f) passed.push_back(0x7f);
  std::vector<unsigned> stopping = {0, Limit - 1};
  if (Limit >= 2) stopping.push_back(Limit / 2);
  for (unsigned stop : stopping) {
    for (std::size_t at = 0; at < 8; ++at) {
      for (unsigned below : passed) {
        for (unsigned above : {0u, stop, Limit, Limit + 1, 0x80u, 0xffu}) {
          unsigned char bytes[8];
          for (std::size_t i = 0; i < 8; ++i) {
            bytes[i] = static_cast<unsigned char>(i < at ? below : above);
          }
          bytes[at] = static_cast<unsigned char>(stop);
          EXPECT_EQ(first_byte_below<Limit>(word_of(bytes)), at)
              << "limit " << Limit << " stop " << stop << " at " << at
              << " below " << below << " above " << above;
        }
      }
    }
  }
  for (unsigned fill : passed) {
    unsigned char bytes[8];
    std::memset(bytes, static_cast<int>(fill), sizeof bytes);
    EXPECT_EQ(first_byte_below<Limit>(word_of(bytes)), 8u) << fill;
    EXPECT_EQ(flags_below<Limit>(word_of(bytes)), 0u) << fill;
  }
  // Words of bytes at and around the limit and at the top bit, mixed.
  std::vector<unsigned> all = passed;
  all.insert(all.end(), stopping.begin(), stopping.end());
  std::mt19937_64 random(Limit);
  for (int n = 0; n < 20'000; ++n) {
    unsigned char bytes[8];
    for (unsigned char& b : bytes) {
      b = static_cast<unsigned char>(all[random() % all.size()]);
    }
    std::uint64_t word = word_of(bytes);
    EXPECT_EQ(first_byte_below<Limit>(word), first_below_by_bytes(word, Limit))
        << std::hex << word;
  }
}

TEST(ByteScan, FirstByteBelowTheLimitIsExactAtEveryPlace) {
  check_words<1>();     // zero bytes
  check_words<0x0b>();  // line ends
  check_words<0x21>();  // whitespace
  check_words<0x2d>();  // commas and quotes
  check_words<0x80>();  // the largest limit
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The first blank or tab, byte by byte.
std::size_t blank_by_bytes(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_blank(text[i])) return i;
  }
  return text.size();
}

// The scan over exactly the bytes of `text`, in a buffer of their own size,
// so that a read past them is caught by the address sanitizer.
std::size_t blank_by_scan(const std::string& text) {
  std::unique_ptr<char[]> bytes(new char[text.size()]);
  std::memcpy(bytes.get(), text.data(), text.size());
  const char* begin = bytes.get();
  return static_cast<std::size_t>(
      find_byte_below<0x21>(begin, begin + text.size(), is_blank) - begin);
}

TEST(ByteScan, BytesBelowTheLimitThatDoNotStopArePassed) {
  // A control byte is below 0x21 but no blank: it borrows from the byte
  // above it, so '!' (0x21) and the byte after it must not stop the scan
  // before the true blank.
  struct scan_case {
    std::string text;
    std::size_t blank;
  };
  const scan_case cases[] = {
      {"", 0},
      {" ", 0},
      {"abc", 3},
      {"abcdefg ", 7},
      {"abcdefgh ", 8},
      {"\x01!!!!!!! x", 8},
      {"a\x01!\x02!#\x03!\x04! b", 10},
      {std::string("\0!\0!\0!\0! ", 9), 8},
      {"\x1f!\x1f!\x1f!\x1f!\x1f!\x1f!\x1f!", 14},
      {"\xb5\xc4\x80\xff\x7f\x21\x22\x23\t", 8},
      {"\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", 10},
      {"\x01\x01\x01\x01\x01\x01\x01\x01\x01 ", 9},
  };
  for (const scan_case& c : cases) {
    EXPECT_EQ(blank_by_scan(c.text), c.blank) << c.text;
  }
  // Every length up to three words, the blank at every place or none, the
  // other bytes a control byte, the limit, a high byte or a letter.
  const char fills[] = {'\x01', '!', '\x80', '\xff', 'a', '\0'};
  std::mt19937 random(7);
  for (std::size_t length = 0; length <= 24; ++length) {
    for (std::size_t blank = 0; blank <= length; ++blank) {
      for (int n = 0; n < 40; ++n) {
        std::string text(length, 'a');
        for (char& c : text) c = fills[random() % sizeof fills];
        if (blank < length) text[blank] = n % 2 == 0 ? ' ' : '\t';
        EXPECT_EQ(blank_by_scan(text), blank_by_bytes(text))
            << length << " " << blank;
      }
    }
  }
}

TEST(ByteScan, EveryByteBelowTheLimitStopsWhenAsked) {
  // The length of a text field, as the table takes it.
  for (std::size_t length = 0; length < 24; ++length) {
    std::string text(length, '\xb5');
    text += '\0';
    text += "\x01 trailing";
    const char* begin = text.data();
    EXPECT_EQ(find_byte_below<1>(begin, begin + text.size(), every_byte{}),
              begin + length);
  }
}

}  // namespace
}  // namespace records_app
