// A list backed up and restored in a later run comes back the same: in the
// same order, texts the same up to their first zero byte, numbers equal and
// scores equal to the bit. Checked over generated lists whose texts hold
// every byte a text can hold and whose scores cover the whole float range.

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialogues/backup_dialogue.h"
#include "tests/support/memory_file_system.h"
#include "tests/unit/session.h"

namespace records_app {
namespace {

using testing::memory_file_system;
using testing::memory_sink;
using testing::memory_source;

// Scores at the edges: values whose shortest text is long or in exponent
// form, the signed zeros, the smallest subnormal, the largest finite values
// and infinities, and integers a float cannot hold exactly.
const std::vector<float> kEdgeScores = {
    std::numeric_limits<float>::infinity(),
    -std::numeric_limits<float>::infinity(),
    -0.0f,
    0.0f,
    std::numeric_limits<float>::denorm_min(),
    -std::numeric_limits<float>::denorm_min(),
    std::numeric_limits<float>::min(),
    std::numeric_limits<float>::max(),
    -std::numeric_limits<float>::max(),
    0.1f,
    16777217.0f,
    123456789.0f,
    1e-05f,
    1e+05f,
    88.5f,
    1.0f / 3.0f,
};

// A text of any bytes but the zero byte and the line ends, LF and CR, which
// neither a typed answer nor a line of the file can hold; commas, quotes,
// blanks, tabs, semicolons and GBK bytes often.
void fill_text(std::mt19937& random, std::span<char> field) {
  static const std::string kOften = ",\"\" \t;\xD1\xA7";
  std::size_t length =
      std::uniform_int_distribution<std::size_t>(0, field.size() - 1)(random);
  if (random() % 4 == 0) length = field.size() - 1;
  for (std::size_t i = 0; i < length; ++i) {
    char c;
    if (random() % 3 == 0) {
      c = kOften[random() % kOften.size()];
    } else {
      do {
        c = static_cast<char>(random() % 256);
      } while (c == '\0' || c == '\n' || c == '\r');
    }
    field[i] = c;
  }
}

float any_score(std::mt19937& random) {
  if (random() % 3 == 0) return kEdgeScores[random() % kEdgeScores.size()];
  for (;;) {
    auto score = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (score == score) return score;  // no NaN is ever held
  }
}

std::int32_t any_integer(std::mt19937& random) {
  switch (random() % 4) {
    case 0:
      return std::numeric_limits<std::int32_t>::min();
    case 1:
      return static_cast<std::int32_t>(random() % 200) - 100;
    default:
      return static_cast<std::int32_t>(random());
  }
}

record_list any_list(std::mt19937& random, std::size_t size) {
  record_list records;
  for (std::size_t i = 0; i < size; ++i) {
    student_record* r = records.append_record();
    r->number = any_integer(random);
    fill_text(random, r->name);
    r->age = any_integer(random);
    fill_text(random, r->sex);
    fill_text(random, r->birthday);
    fill_text(random, r->address);
    fill_text(random, r->phone);
    r->score = any_score(random);
  }
  return records;
}

// A run of the backup command with `answers`.
void run_backup(const std::string& answers, record_list& records,
                memory_file_system& files) {
  memory_source in(answers);
  memory_sink out;
  console con(in, out);
  EXPECT_EQ(backup_records(con, records, files), dialogue_end::done);
}

template <std::size_t N>
std::string text_of(const char (&field)[N]) {
  const void* end = std::memchr(field, '\0', N);
  return {field, end == nullptr ? N : static_cast<const char*>(end) - field};
}

TEST(StudentFileRoundTrip, ARestoredListIsTheListBackedUp) {
  std::mt19937 random(20240);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    record_list saved = any_list(random, 1 + random() % 30);
    memory_file_system files;
    run_backup("1", saved, files);
    // A later run: a list of its own, the same file system.
    record_list restored;
    run_backup("2", restored, files);
    ASSERT_EQ(restored.size(), saved.size());
    auto r = restored.begin();
    for (const student_record& s : saved) {
      EXPECT_EQ(r->number, s.number);
      EXPECT_EQ(text_of(r->name), text_of(s.name));
      EXPECT_EQ(r->age, s.age);
      EXPECT_EQ(text_of(r->sex), text_of(s.sex));
      EXPECT_EQ(text_of(r->birthday), text_of(s.birthday));
      EXPECT_EQ(text_of(r->address), text_of(s.address));
      EXPECT_EQ(text_of(r->phone), text_of(s.phone));
      EXPECT_EQ(std::bit_cast<std::uint32_t>(r->score),
                std::bit_cast<std::uint32_t>(s.score))
          << s.score;
      ++r;
    }
  }
}

TEST(StudentFileRoundTrip, EveryFloatBitPatternRoundTripsItsScore) {
  // Each score by itself, through the whole path, for a spread of bit
  // patterns over the float range; NaN is never held and is skipped.
  record_list saved;
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 0x10000u - 1) {
    auto score = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    if (score == score) saved.append_record()->score = score;
  }
  memory_file_system files;
  run_backup("1", saved, files);
  record_list restored;
  run_backup("2", restored, files);
  ASSERT_EQ(restored.size(), saved.size());
  auto r = restored.begin();
  for (const student_record& s : saved) {
    ASSERT_EQ(std::bit_cast<std::uint32_t>(r->score),
              std::bit_cast<std::uint32_t>(s.score))
        << s.score;
    ++r;
  }
}

}  // namespace
}  // namespace records_app
