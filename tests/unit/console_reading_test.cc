/*
 * Checks the functions that read command words, integers, reals and text fields from a console, by
 * feeding them bytes from memory and looking at what comes back. A check looks at the value, at
 * what is left unread for the next read, or at the prompts written when a token is refused. Many
 * cases deliver the input in chunks of a few bytes, so that tokens are split between reads of the
 * source. Real numbers are compared by their bits, and the short way of reading plain decimals is
 * held against the general one. The last tests cover input that ends before an answer or right
 * behind it.
 */
#include "console/console_reading.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "output/score_format.h"
#include "tests/unit/session.h"

namespace records_app {
namespace {

using testing::crlf;
using testing::memory_sink;
using testing::memory_source;

// One reading operation over `input`, then what the next command word read
// finds ("" at the end of the input), and everything written meanwhile.
template <typename Read>
auto read_then_rest(const std::string& input, Read read,
                    std::size_t chunk = 1 << 16) {
  // The order matters: `read` must run first, so that the command word read finds what it left.
  // That read skips whitespace and takes nine bytes at most, so an expected rest has to be one
  // short word. The flush comes before the bytes are compared, as prompts may still be in the
  // console's buffer.
  memory_source in(input, chunk);
  memory_sink out;
  console con(in, out);
  auto value = read(con);
  std::string rest = read_command_word(con).value_or("");
  con.flush();
  return std::make_tuple(value, rest, out.bytes());
}

TEST(ReadCommandWord, TakesNineBytesAtMostAndSkipsEveryWhitespace) {
  struct {
    std::string input;
    std::vector<std::string> words;
  } cases[] = {
      {"show", {"show"}},
      {"\n\n   \t help", {"help"}},
      {"\t\n\v\f\r creat \r\n", {"creat"}},
      {"a b\tc", {"a", "b", "c"}},
      {"showshowshow", {"showshows", "how"}},
      {"abcdefghiquit", {"abcdefghi", "quit"}},
      {"abcdefghi", {"abcdefghi"}},
      {std::string(27, 'x'), {"xxxxxxxxx", "xxxxxxxxx", "xxxxxxxxx"}},
      {"\xD1\xA7\xC9\xFA", {"\xD1\xA7\xC9\xFA"}},  // bytes >= 0x80 are no space
      {"", {}},
      {" \n\t ", {}},
  };
  for (const auto& c : cases) {
    memory_source in(c.input, 3);  // small chunks: tokens across refills
    memory_sink out;
    console con(in, out);
    std::vector<std::string> words;
    while (auto word = read_command_word(con)) words.push_back(*word);
    EXPECT_EQ(words, c.words) << "input: " << c.input;
    EXPECT_EQ(out.bytes(), "");
  }
}

// Values wrap modulo 2^32 and are not refused: 4294967301 is 2^32 + 5 and reads as 5, and
// -2147483649 comes round to 2147483647. A number ends at the first byte that cannot continue it,
// and that byte stays for the next read, as the "x1f" of "0x1f" does.
TEST(ReadInteger, SignsDigitsAndLeftovers) {
  struct {
    std::string input;
    std::int32_t value;
    std::string rest;
  } cases[] = {
      {"42", 42, ""},
      {"  -7 ", -7, ""},
      {"+7", 7, ""},
      {"1 2", 1, "2"},
      {"12abc", 12, "abc"},
      {"1-2", 1, "-2"},
      {"0x1f", 0, "x1f"},
      {"007", 7, ""},
      {"3.9", 3, ".9"},
      {"2147483647", 2147483647, ""},
      {"2147483648", std::numeric_limits<std::int32_t>::min(), ""},
      {"-2147483648", std::numeric_limits<std::int32_t>::min(), ""},
      {"-2147483649", 2147483647, ""},
      {"4294967296", 0, ""},
      {"4294967301", 5, ""},
      {"99999999999999999999", 1661992959, ""},
  };
  for (const auto& c : cases) {
    // Chunks of two bytes split the longer numbers, and some signs from their digits.
    auto [value, rest, written] = read_then_rest(c.input, read_integer, 2);
    EXPECT_EQ(value, c.value) << "input: " << c.input;
    EXPECT_EQ(rest, c.rest) << "input: " << c.input;
    EXPECT_EQ(written, "") << "input: " << c.input;
  }
}

// Digits are taken eight at a time where the buffer holds eight bytes:
// numbers of every length, wrapped modulo 2^32, and every kind of byte
// that ends them, with the bytes just below '0' and above '9' among them.
TEST(ReadInteger, NumbersOfEveryLengthAndWhatEndsThem) {
  // The length is given because the text holds a zero byte, which would otherwise end it. 0xb0 is
  // '0' with the high bit set, so a digit test that ignored that bit would take it for a digit.
  const std::string stops("x /:.-\0\xb0\xff\x7f", 10);
  std::uint32_t seed = 12345;
  for (std::size_t length = 1; length <= 24; ++length) {
    for (char stop : stops) {
      for (const char* sign : {"", "-", "+"}) {
        std::string digits;
        std::uint32_t expected = 0;
        for (std::size_t i = 0; i < length; ++i) {
          // The seed is fixed, so each run tries the same digits. They are taken from the bits
          // above the lowest 16, as the low bits of such a generator repeat after short periods.
          seed = seed * 1103515245u + 12345u;
          char digit = static_cast<char>('0' + (seed >> 16) % 10);
          digits.push_back(digit);
          expected = expected * 10u + static_cast<std::uint32_t>(digit - '0');
        }
        // Unsigned arithmetic wraps where signed arithmetic would overflow with undefined
        // behaviour, so this gives the bits of the negated number for any length.
        if (sign[0] == '-') expected = 0u - expected;
        std::string input = sign + digits + stop + "rest";
        memory_source in(input);
        memory_sink out;
        console con(in, out);
        std::optional<std::int32_t> value = read_integer(con);
        ASSERT_TRUE(value.has_value()) << input;
        EXPECT_EQ(static_cast<std::uint32_t>(*value), expected) << input;
        // Looks at the buffer directly, because a command word read would skip a space and hide
        // whether it had been consumed. Five bytes must be left: the stop byte and "rest".
        std::string rest(con.buffered());
        EXPECT_EQ(rest, input.substr(input.size() - 5)) << input;
      }
    }
  }
}

TEST(ReadInteger, DiscardsWholeTokensThatAreNoNumberAndAsksAgain) {
  struct {
    std::string input;
    std::optional<std::int32_t> value;
    int refusals;
  } cases[] = {
      {"abc 5", 5, 1},
      {"- 5", 5, 1},
      {"+ -x 5", 5, 2},
      {"-abc12 8", 8, 1},  // the digits inside the refused token go with it
      {"x1 y2 3", 3, 2},
      {"abc", std::nullopt, 1},  // refused, then the input ends
      {"", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    auto [value, rest, written] = read_then_rest(c.input, read_integer);
    EXPECT_EQ(value, c.value) << "input: " << c.input;
    // One prompt is due for each refused token, not for each bad byte: "+ -x 5" is refused twice,
    // then gives 5.
    std::string expected;
    for (int i = 0; i < c.refusals; ++i) expected += "输入有误,请输入数字->";
    EXPECT_EQ(written, expected) << "input: " << c.input;
  }
}

// Copying the bytes is the defined way to reinterpret them; a cast pointer would break the
// aliasing rules. bits_to_float(1) is the smallest subnormal, 2^-149.
float bits_to_float(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Comparing bits is stricter than ==, which holds 0.0 and -0.0 to be equal.
std::uint32_t float_bits(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// An exponent mark without digits is consumed but changes nothing: "1e+x" gives 1 and leaves only
// "x". Results out of range are answers too, infinity or zero, and ask for nothing again. The
// value 1.000000059604644775390625 is 1 + 2^-24, midway between two floats, so any nonzero digit
// behind it decides the rounding.
TEST(ReadReal, GrammarAndRoundingToTheNearestFloat) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  struct {
    std::string input;
    float value;
    std::string rest;
  } cases[] = {
      {"75.5", 75.5f, ""},
      {"90", 90.0f, ""},
      {".5", 0.5f, ""},
      {"5.", 5.0f, ""},
      {"-.25", -0.25f, ""},
      {"+3", 3.0f, ""},
      {"1.5e6", 1.5e6f, ""},
      {"1E-2", 0.01f, ""},
      {"2e+3", 2000.0f, ""},
      {"1ex", 1.0f, "x"},
      {"1e+x", 1.0f, "x"},
      {"1e", 1.0f, ""},
      {"1.2.3", 1.2f, ".3"},
      {"12abc", 12.0f, "abc"},
      {"1e39", inf, ""},
      {"-1e39", -inf, ""},
      {"3.4028235e38", std::numeric_limits<float>::max(), ""},
      // Halfway between FLT_MAX and the next power of two rounds up.
      {"3.40282366920938463463374607431768211456e38", inf, ""},
      {"1e99999999999999999999", inf, ""},
      {"1e-99999999999999999999", 0.0f, ""},
      {"1e-50", 0.0f, ""},
      {"1.401298464324817e-45", bits_to_float(1), ""},
      {"1e-45", bits_to_float(1), ""},
      {"7e-46", 0.0f, ""},  // under half the smallest subnormal
      {"7.1e-46", bits_to_float(1), ""},
      {"1.1754942e-38", bits_to_float(0x007fffff), ""},
      {"0.1", 0.1f, ""},
      // Once-rounded: via double this would round to 1.0000001.
      {"1.000000059604644775390625000000001", bits_to_float(0x3f800001), ""},
      {"1.000000059604644775390625", 1.0f, ""},  // an exact tie: to even
      {std::string(300, '0').append("1"), 1.0f, ""},
      {std::string("0.").append(300, '0').append("1e301"), 1.0f, ""},
      {std::string("1").append(250, '0').append("e-250"), 1.0f, ""},
  };
  for (const auto& c : cases) {
    auto [value, rest, written] = read_then_rest(c.input, read_real, 3);
    ASSERT_TRUE(value.has_value()) << "input: " << c.input;
    EXPECT_EQ(float_bits(*value), float_bits(c.value)) << "input: " << c.input;
    EXPECT_EQ(rest, c.rest) << "input: " << c.input;
    EXPECT_EQ(written, "") << "input: " << c.input;
  }
}

// Millions of digits cancelled by an exponent as large: the exponent of the
// first digit is their sum, which must not be cut short on either side.
TEST(ReadReal, ExponentCancelledByMillionsOfDigits) {
  // With "0." before and "1e2000001" after, the 1 stands at decimal place 2000001, and the
  // exponent brings it back to exactly 1.
  auto around_zeros = [](std::string_view before, std::string_view after) {
    std::string text(before);
    text.append(2'000'000, '0');
    return text.append(after);
  };
  struct {
    std::string input;
    float value;
  } cases[] = {
      {around_zeros("1", "e-2000000"), 1.0f},
      {around_zeros("0.", "1e2000001"), 1.0f},
      {around_zeros("-0.", "15e2000001"), -1.5f},
      {around_zeros("1", "e-2000001"), 0.1f},
  };
  for (const auto& c : cases) {
    auto [value, rest, written] = read_then_rest(c.input, read_real);
    ASSERT_TRUE(value.has_value());
    // A failure reports the size of the input, since the text itself is two million bytes long.
    EXPECT_EQ(float_bits(*value), float_bits(c.value))
        << "input of " << c.input.size() << " bytes: " << *value;
    EXPECT_EQ(rest, "");
  }
  auto [one, rest, written] =
      read_then_rest(around_zeros("0.", "1e2000001"), read_real);
  EXPECT_EQ(format_score(one.value_or(0.0f)), "     1");
}

// `mantissa` with the point `decimals` digits from its end, as typed:
// plain_decimal(5, 3) is "0.005". Gives the length.
std::size_t plain_decimal(std::uint32_t mantissa, int decimals, char* out) {
  // A 32-bit number has ten digits at most, so this is enough; to_chars adds no terminating zero,
  // and the count comes from the pointer it returns.
  char digits[16];
  auto count = static_cast<int>(
      std::to_chars(digits, digits + sizeof digits, mantissa).ptr - digits);
  // At least one digit must stand before the point. For mantissa 5 and three decimals, count is 1
  // and total is 4: three zeros fill the front, the point goes in before the second digit, and the
  // result is "0.005".
  int total = std::max(count, decimals + 1);
  std::size_t length = 0;
  for (int i = 0; i < total; ++i) {
    if (decimals > 0 && i == total - decimals) out[length++] = '.';
    int from_end = total - i;
    out[length++] = from_end > count ? '0' : digits[count - from_end];
  }
  return length;
}

// The fast path for plain decimals against the exact path, which an
// exponent selects: every score with up to two decimals, and a spread of
// mantissas up to 2^24 with up to ten decimals. The exhaustive check over
// that whole domain is tests/exhaustive.
TEST(ReadReal, PlainDecimalsReadLikeTheExactPath) {
  std::string input;
  // Writes the number twice, plain and then with "e0", which leaves the value alone but selects
  // the exact path. The loop below relies on this order when it reads in pairs.
  auto add = [&input](std::uint32_t mantissa, int decimals) {
    char text[32];
    std::size_t length = plain_decimal(mantissa, decimals, text);
    input.append(text, length).append(" ");
    input.append(text, length).append("e0\n");
  };
  for (std::uint32_t hundredths = 0; hundredths <= 100'000; ++hundredths) {
    add(hundredths, 2);
    add(hundredths, 1);
  }
  for (int decimals = 0; decimals <= 11; ++decimals) {
    for (std::uint32_t mantissa = 0; mantissa <= (1u << 24) + 100;
         mantissa += mantissa < 1000 ? 1 : 9'973) {
      add(mantissa, decimals);
    }
    // The steps of 9,973 miss this boundary, their last value being 16,775,586, so it is added by
    // hand. 2^24 + 1 is the first whole number a float cannot hold.
    add(1u << 24, decimals);
    add((1u << 24) + 1, decimals);
  }
  memory_source in(input, 4096);
  memory_sink out;
  console con(in, out);
  int differences = 0;
  for (;;) {
    std::optional<float> fast = read_real(con);
    std::optional<float> exact = read_real(con);
    if (!fast || !exact) break;
    // Counts every difference but reports only the first ten, so that a broken path does not flood
    // the log.
    if (float_bits(*fast) != float_bits(*exact) && ++differences <= 10) {
      ADD_FAILURE() << *fast << " against " << *exact;
    }
  }
  EXPECT_EQ(differences, 0);
}

// A number needs a digit before any exponent, so a lone sign or point and ".e5" are refused, and
// so are "inf" and "nan", which the C library's strtof would accept.
TEST(ReadReal, RefusesWhatIsNoNumber) {
  struct {
    std::string input;
    int refusals;
  } cases[] = {
      {". 4", 1},   {"- 4", 1},   {"e5 4", 1},     {".e5 4", 1},
      {"inf 4", 1}, {"nan 4", 1}, {"-.x +. 4", 2},
  };
  for (const auto& c : cases) {
    auto [value, rest, written] = read_then_rest(c.input, read_real);
    EXPECT_EQ(value, 4.0f) << "input: " << c.input;
    std::string expected;
    for (int i = 0; i < c.refusals; ++i) expected += "输入有误,请输入数字->";
    EXPECT_EQ(written, expected) << "input: " << c.input;
  }
}

// The capacity includes the terminating zero, so a field of 10 takes nine bytes. A longer token is
// dropped whole, never cut, and the next one is tried in its place.
TEST(ReadText, StoresWholeTokensAndRefusesLongerOnes) {
  struct {
    std::string input;
    std::size_t capacity;
    std::string stored;
    int refusals;
  } cases[] = {
      {"Li", 10, "Li", 0},
      {"123456789", 10, "123456789", 0},
      {"1234567890 ok", 10, "ok", 1},
      {"\xCD\xF5\xD0\xA1\xC3\xF7", 10, "\xCD\xF5\xD0\xA1\xC3\xF7", 0},
      {std::string(51, 'n'), 52, std::string(51, 'n'), 0},
      {std::string(52, 'n') + " " + std::string(500, 'm') + " y", 52, "y", 2},
  };
  for (const auto& c : cases) {
    memory_source in(c.input, 4);
    memory_sink out;
    console con(in, out);
    // Filled with a byte other than zero, so that the terminator found later is one that read_text
    // wrote.
    std::vector<char> field(c.capacity, '#');
    ASSERT_TRUE(read_text(con, field)) << "input: " << c.input;
    con.flush();
    EXPECT_EQ(std::string(field.data()), c.stored) << "input: " << c.input;
    std::string expected;
    for (int i = 0; i < c.refusals; ++i) {
      expected += "输入过长,最多" + std::to_string(c.capacity - 1) +
                  "个字节,请重新输入->";
    }
    EXPECT_EQ(out.bytes(), expected) << "input: " << c.input;
  }
}

// Tokens are found eight bytes at a time where the buffer allows: control
// bytes other than whitespace, and bytes of 0x80 and above, belong to the
// token wherever in a word they stand; every whitespace byte ends it.
TEST(ReadText, EveryByteButWhitespaceBelongsToTheToken) {
  const std::string token_bytes("a\x01\x1f\x00!\x7f\x80\xff\x21", 9);
  for (char space : {' ', '\t', '\n', '\v', '\f', '\r'}) {
    for (std::size_t at = 0; at < 25; ++at) {
      // Tokens of 1 to 24 bytes, each with the odd bytes near its end.
      std::string token = at < 9 ? token_bytes.substr(9 - at - 1)
                                 : std::string(at - 9, 'x') + token_bytes;
      // As `at` grows, the odd bytes and the whitespace behind them move through every position of
      // an eight-byte word. The second token shows that reading goes on correctly after that
      // whitespace.
      std::string input = token + space + std::string(20, 'y') + " ";
      memory_source in(input);
      memory_sink out;
      console con(in, out);
      char field[50];
      ASSERT_TRUE(read_text(con, field));
      // memcmp, because the token can contain a zero byte, at which a string comparison would
      // stop.
      EXPECT_EQ(std::memcmp(field, token.data(), token.size()), 0);
      EXPECT_EQ(field[token.size()], '\0');
      ASSERT_TRUE(read_text(con, field));
      EXPECT_EQ(std::string(field), std::string(20, 'y'));
    }
  }
}

// The third input is too long for the field: it is refused, then the input ends, and even then no
// part of it may have reached the field.
TEST(ReadText, LeavesTheFieldAsItWasWhenTheInputEnds) {
  for (std::string input : {"", "   ", "12345678901"}) {
    memory_source in(input);
    memory_sink out;
    console con(in, out);
    char field[10] = "old";
    EXPECT_FALSE(read_text(con, field));
    EXPECT_STREQ(field, "old");
  }
}

TEST(Reading, NumbersLeaveTheValueAsItWasWhenTheInputEnds) {
  for (std::string input : {"", "   ", "abc", "- x ."}) {
    memory_source in(input);
    memory_sink out;
    console con(in, out);
    std::int32_t integer = 42;
    EXPECT_FALSE(read_integer_into(con, integer));
    EXPECT_EQ(integer, 42);
    // The first read used up its source, so the real number needs a source and console of its own.
    memory_source in2(input);
    console con2(in2, out);
    float real = 4.5f;
    EXPECT_FALSE(read_real_into(con2, real));
    EXPECT_EQ(real, 4.5f);
  }
}

TEST(Reading, ATokenCutByTheEndOfInputIsStillAnAnswer) {
  // With one byte per read, the end of the input is met only after the last byte of the token has
  // been taken, and what was gathered until then must still count.
  auto [number, rest1, w1] = read_then_rest("  42", read_integer, 1);
  EXPECT_EQ(number, 42);
  auto [real, rest2, w2] = read_then_rest("2.5e", read_real, 1);
  EXPECT_EQ(real, 2.5f);
  auto [word, rest3, w3] = read_then_rest("qu", read_command_word, 1);
  EXPECT_EQ(word, "qu");
  EXPECT_EQ(rest1 + rest2 + rest3 + w1 + w2 + w3, "");
}

}  // namespace
}  // namespace records_app
