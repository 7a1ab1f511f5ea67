#include "output/score_format.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace records_app {
namespace {

struct Case {
  float value;
  const char* text;
};

// The hexadecimal form names the float exactly, whatever the table says.
std::string describe(float value) {
  std::ostringstream out;
  out << std::hexfloat << value;
  return out.str();
}

void expect_texts(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(format_score(c.value), c.text) << "value " << describe(c.value);
  }
}

TEST(FormatScoreTest, TypicalScores) {
  expect_texts({
      {100.0f, "   100"},
      {90.0f, "    90"},
      {88.5f, "  88.5"},
      {75.5f, "  75.5"},
      {12.25f, " 12.25"},
      {0.5f, "   0.5"},
      {0.0f, "     0"},
      {-3.0f, "    -3"},
      {0.1f, "   0.1"},  // 0.100000001490116...
      {1.0f / 3.0f, "0.333333"},
      {123456.0f, "123456"},
      {0.00012345678f, "0.000123457"},
  });
}

// Each value here is exactly representable and its exact decimal expansion
// has seven significant digits ending in 5, so it is a true tie. Rounding to
// even (as printf does) would give the text in the comment instead.
TEST(FormatScoreTest, ExactTiesRoundUpInMagnitude) {
  expect_texts({
      {1000005.0f, "1.00001e+006"},   // even: 1e+06
      {10000050.0f, "1.00001e+007"},  // even: 1e+07
      {100000.5f, "100001"},          // even: 100000
      {99999.25f, "99999.3"},         // even: 99999.2
      {12345.25f, "12345.3"},         // even: 12345.2
      {24.40625f, "24.4063"},         // even: 24.4062
      {0x1p-9f, "0.00195313"},        // 0.001953125, even: 0.00195312
      {0x1.2p-5f, "0.0351563"},       // 0.03515625, even: 0.0351562
      {0x1.4p-7f, "0.00976563"},      // 0.009765625, even: 0.00976562
      {1000015.0f, "1.00002e+006"},   // odd sixth digit: same either way
      {-100000.5f, "-100001"},        // away from zero, not towards +inf
      {-0x1p-9f, "-0.00195313"},
  });
}

// Values a hair from a tie: only the exact expansion decides. Rounding first
// to seven digits, or rounding a shorter decimal form, goes wrong here.
TEST(FormatScoreTest, NearTiesRoundOnExactValue) {
  expect_texts({
      {0x1.000052p+0f, "     1"},    // 1.00000488758087158203125
      {0x1.000054p+0f, "1.00001"},   // 1.0000050067901611328125
      {0x1.3ffff4p+3f, "9.99999"},   // 9.9999942779541015625
      {0x1.869ff2p+16f, "99999.9"},  // 99999.9453125
      {999999.4375f, "999999"},
  });
}

// Rounding up can carry into a new leading digit, which moves the decimal
// exponent and can switch between plain and exponent notation.
TEST(FormatScoreTest, CarryIntoNewDigit) {
  expect_texts({
      {0x1.3ffff6p+3f, "    10"},  // 9.99999523162841796875
      {99999.953125f, "100000"},
      {999999.5f, "1e+006"},
      {999999.5625f, "1e+006"},
      {0.0001f, "0.0001"},                // 9.99999974737875...e-05
      {0x1.a36e22p-14f, "0.0001"},        // 9.99999538180418...e-05
      {0x1.a36e20p-14f, "9.99999e-005"},  // 9.99999465420842...e-05
      {0.00001f, "1e-005"},               // 9.99999974737875...e-06
  });
}

TEST(FormatScoreTest, ExponentNotation) {
  expect_texts({
      {1e6f, "1e+006"},
      {1.5e6f, "1.5e+006"},
      {1234567.0f, "1.23457e+006"},
      {16777216.0f, "1.67772e+007"},
      {1e20f, "1e+020"},
      {1.5e-5f, "1.5e-005"},
      {-1.5e-5f, "-1.5e-005"},
      {1e-10f, "1e-010"},
      {std::numeric_limits<float>::max(), "3.40282e+038"},
      {-std::numeric_limits<float>::max(), "-3.40282e+038"},
  });
}

TEST(FormatScoreTest, Subnormals) {
  expect_texts({
      {0x1p-149f, "1.4013e-045"},  // the smallest, 1.40129846432...e-45
      {-0x1p-149f, "-1.4013e-045"},
      {0x1p-148f, "2.8026e-045"},
      {0x1.5c72ep-130f, "9.99999e-040"},
      {0x1.5c73p-130f, "1e-039"},
      {0x1.fffffcp-127f, "1.17549e-038"},  // the largest
      {std::numeric_limits<float>::min(), "1.17549e-038"},
  });
}

TEST(FormatScoreTest, ZerosAndSpecialValues) {
  const float infinity = std::numeric_limits<float>::infinity();
  expect_texts({
      {0.0f, "     0"},
      {-0.0f, "     0"},
      {infinity, "1.#INF"},
      {-infinity, "-1.#INF"},
      {std::bit_cast<float>(std::uint32_t{0x7fc00000}), "1.#QNAN"},
      {std::bit_cast<float>(std::uint32_t{0xffc00000}), "-1.#QNAN"},
  });
}

// Texts shorter than six characters are padded on the left; longer ones are
// kept whole.
TEST(FormatScoreTest, Width) {
  expect_texts({
      {7.0f, "     7"},
      {0.25f, "  0.25"},
      {-12.5f, " -12.5"},
      {999999.0f, "999999"},
      {-123456.0f, "-123456"},
      {-0.00012345678f, "-0.000123457"},
  });
}

// The fast paths against the big-number path: every typed score with two
// decimals, its neighbours, and an even spread of all bit patterns. The
// exhaustive check of all 2^32 patterns is tests/exhaustive.
TEST(FormatScoreTest, FastPathsAgreeWithBigNumbers) {
  std::vector<float> values;
  for (int hundredths = 0; hundredths <= 100'000; ++hundredths) {
    float score = static_cast<float>(hundredths) / 100.0f;
    std::uint32_t bits = std::bit_cast<std::uint32_t>(score);
    for (std::uint32_t near : {bits - 1, bits, bits + 1}) {
      values.push_back(std::bit_cast<float>(near));
    }
  }
  // Every power of two's neighbourhood, where the paths meet.
  for (std::uint32_t exponent = 0; exponent < 256; ++exponent) {
    for (std::uint32_t low : {0u, 1u, 0x7fffffu, 0x400000u}) {
      values.push_back(std::bit_cast<float>(exponent << 23 | low));
    }
  }
  for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32);
       bits += 16'411) {
    values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
  }
  int differences = 0;
  for (float value : values) {
    if (format_score(value) != format_score_by_big_numbers(value) &&
        ++differences <= 10) {
      ADD_FAILURE() << "value " << describe(value) << ": "
                    << format_score(value) << ", big numbers give "
                    << format_score_by_big_numbers(value);
    }
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace records_app
