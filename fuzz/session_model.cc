/*
 * Replays a session on a plain vector of records: one reader cuts the input into tokens, and the
 * command functions take their answers from it in the order the dialogues ask for them. They share
 * its reading position, so one answer read too many or too few shifts the meaning of everything
 * after it. A command function returns false when the input ends inside its dialogue, and
 * run_model turns that into status 1. After each finished command the list is hashed, so it can be
 * compared prompt by prompt without keeping copies.
 */
#include "fuzz/session_model.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace records_app::fuzz {

namespace {

// Field capacities in bytes, the terminating zero included.
constexpr std::size_t kNameCapacity = 52;
constexpr std::size_t kSexCapacity = 10;
constexpr std::size_t kTextCapacity = 50;
// A command word stops after nine bytes even inside a token. The rest stays in the input for the
// next read: "backupfile1" gives "backupfil" and leaves "e1".
constexpr std::size_t kWordLimit = 9;

// The input as a stream of tokens. A wrong answer (no number where one is
// asked, a text longer than its field holds) is thrown away whole and the
// next token is read in its place; the end of the input gives no value.
class token_reader {
 public:
  explicit token_reader(std::string_view bytes) : bytes_(bytes) {}

  std::optional<std::string> command_word() {
    if (!skip_space()) return std::nullopt;
    std::string word;
    while (word.size() < kWordLimit && in_token()) word.push_back(take());
    return word;
  }

  std::optional<std::string> text(std::size_t capacity) {
    for (;;) {
      if (!skip_space()) return std::nullopt;
      std::string token;
      while (in_token()) token.push_back(take());
      // One byte is kept for the terminating zero, so a name may have 51 bytes and a sex 9. A zero
      // byte typed inside the token counts towards the length.
      if (token.size() <= capacity - 1) return token;
    }
  }

  // Takes the digits at the start of a token and leaves what follows them: "12abc" gives 12, and
  // the next read starts at "abc".
  std::optional<std::int32_t> integer() {
    for (;;) {
      if (!skip_space()) return std::nullopt;
      bool negative = false;
      if (peek() == '+' || peek() == '-') negative = take() == '-';
      // A sign without a digit behind it is a wrong answer too: of "+-5" the plus is already
      // taken, and the rest is dropped here.
      if (!is_digit(peek())) {
        skip_token();
        continue;
      }
      // Unsigned arithmetic wraps modulo 2^32, where signed overflow would be undefined:
      // "4294967297" gives 1, and "-2147483648" comes out as the lowest 32-bit value.
      std::uint32_t value = 0;
      while (is_digit(peek())) {
        value = value * 10u + static_cast<std::uint32_t>(take() - '0');
      }
      return static_cast<std::int32_t>(negative ? 0u - value : value);
    }
  }

  // Collects only a sign, digits, one point and an exponent, so strtof never sees "nan" or a
  // hexadecimal form: "0x10" gives 0 and leaves "x10". A score is therefore never NaN, which would
  // not even equal itself in same_value.
  std::optional<float> real() {
    for (;;) {
      if (!skip_space()) return std::nullopt;
      // The accepted part is handed to the C library, which rounds a decimal
      // text correctly to the nearest float.
      std::string number;
      if (peek() == '+' || peek() == '-') number.push_back(take());
      bool any_digit = false;
      while (is_digit(peek())) {
        number.push_back(take());
        any_digit = true;
      }
      if (peek() == '.') {
        number.push_back(take());
        while (is_digit(peek())) {
          number.push_back(take());
          any_digit = true;
        }
      }
      // One digit on either side of the point is enough: "5." and ".5" are numbers, "." and "-."
      // are not.
      if (!any_digit) {
        skip_token();
        continue;
      }
      if (peek() == 'e' || peek() == 'E') {
        std::string exponent(1, static_cast<char>(take()));
        if (peek() == '+' || peek() == '-') exponent.push_back(take());
        bool exponent_digit = false;
        while (is_digit(peek())) {
          exponent.push_back(take());
          exponent_digit = true;
        }
        // An 'e' that no digit follows is read and ignored.
        if (exponent_digit) number += exponent;
      }
      return std::strtof(number.c_str(), nullptr);
    }
  }

 private:
  // The range from tab to carriage return also takes in line feed, vertical tab and form feed. A
  // zero byte is not a space, so it belongs to a token.
  static bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  static bool is_digit(int c) { return c >= '0' && c <= '9'; }

  int peek() const {
    // The cast keeps bytes from 0x80 up positive; as a signed char, 0xFF would look like the -1
    // that marks the end.
    return pos_ < bytes_.size() ? static_cast<unsigned char>(bytes_[pos_]) : -1;
  }
  // Does not check the bounds, so the caller must have seen a byte with peek or in_token first.
  char take() { return bytes_[pos_++]; }
  bool in_token() const { return peek() >= 0 && !is_space(peek()); }

  bool skip_space() {
    while (peek() >= 0 && is_space(peek())) ++pos_;
    return peek() >= 0;
  }
  void skip_token() {
    while (in_token()) ++pos_;
  }

  std::string_view bytes_;
  std::size_t pos_ = 0;
};

std::string lowered(std::string word) {
  for (char& c : word) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return word;
}

// Reads one field; false at the end of the input, with the field unchanged.
bool read_field(token_reader& in, model_record& r, int field) {
  auto into_int = [&](std::int32_t& target) {
    auto v = in.integer();
    if (v) target = *v;
    return v.has_value();
  };
  auto into_text = [&](std::string& target, std::size_t capacity) {
    auto v = in.text(capacity);
    if (v) target = *v;
    return v.has_value();
  };
  // These numbers must match the positions in kWords of field_code and the cases of same_value;
  // form asks in the same order.
  switch (field) {
    case 0:
      return into_int(r.number);
    case 1:
      return into_text(r.name, kNameCapacity);
    case 2:
      return into_int(r.age);
    case 3:
      return into_text(r.sex, kSexCapacity);
    case 4:
      return into_text(r.birthday, kTextCapacity);
    case 5:
      return into_text(r.address, kTextCapacity);
    case 6:
      return into_text(r.phone, kTextCapacity);
    case 7: {
      auto v = in.real();
      if (v) r.score = *v;
      return v.has_value();
    }
  }
  return false;
}

// The entry form from `first` (0 for the number) to the score.
bool form(token_reader& in, model_record& r, int first) {
  // When this fails, r may be half filled, so callers pass a local record and store it only once
  // the form is complete.
  for (int field = first; field < 8; ++field) {
    if (!read_field(in, r, field)) return false;
  }
  return true;
}

using list = std::vector<model_record>;

// Each command gives false when the input ended inside its dialogue.
bool create_database(token_reader& in, list& records) {
  // Built aside, so the old list stays if the input ends before the closing 0. A 0 as the first
  // answer replaces it with an empty list.
  list created;
  auto number = in.integer();
  if (!number) return false;
  while (*number != 0) {
    model_record r;
    r.number = *number;
    if (!form(in, r, 1)) return false;
    created.push_back(r);
    number = in.integer();
    if (!number) return false;
  }
  records = created;
  return true;
}

bool creat(token_reader& in, list& records) {
  if (records.empty()) return create_database(in, records);
  for (;;) {
    auto answer = in.integer();
    if (!answer) return false;
    if (*answer == 0) return true;
    if (*answer == 1) return create_database(in, records);
  }
}

bool add(token_reader& in, list& records) {
  // Nothing is read for an empty list, so the next token is taken as a command word.
  if (records.empty()) return true;
  model_record r;
  // Unlike in create_database, a number of 0 is an ordinary value here, and one already in the
  // list is accepted as well.
  if (!form(in, r, 0)) return false;
  records.push_back(r);
  return true;
}

int field_code(const std::string& word) {
  static constexpr std::array<const char*, 8> kWords = {
      "number", "name", "age", "sex", "birthday", "address", "phone", "score"};
  for (int i = 0; i < 8; ++i) {
    if (word == kWords[i]) return i;
  }
  return 8;
}

bool change(token_reader& in, list& records) {
  if (records.empty()) return true;
  std::size_t found = records.size();
  // The list's size stands for "not found", so an unknown number leads to another read. Of several
  // records with the same number, the first is changed.
  while (found == records.size()) {
    auto number = in.integer();
    if (!number) return false;
    for (found = 0; found < records.size(); ++found) {
      if (records[found].number == *number) break;
    }
  }
  auto choice = in.integer();
  if (!choice) return false;
  if (*choice == 1) {
    // The answers go into a copy, so input that ends midway leaves the record as it was.
    model_record changed = records[found];
    if (!form(in, changed, 0)) return false;
    records[found] = changed;
    return true;
  }
  if (*choice != 2) return true;
  for (;;) {
    auto word = in.command_word();
    if (!word) return false;
    int field = field_code(lowered(*word));
    if (field == 8) continue;
    // This writes straight into the list: a field changed in an earlier round stays changed if the
    // input ends later. As found is a position, changing the number does not lose the record.
    if (!read_field(in, records[found], field)) return false;
    auto again = in.integer();
    if (!again) return false;
    if (*again != 1) return true;
  }
}

bool del(token_reader& in, list& records) {
  // The number is read even when the list is empty, unlike in add, change and search.
  auto number = in.integer();
  if (!number) return false;
  for (auto it = records.begin(); it != records.end(); ++it) {
    if (it->number == *number) {
      // erase makes the iterator invalid, so the loop must stop here; later records with the same
      // number stay.
      records.erase(it);
      break;
    }
  }
  return true;
}

bool same_value(const model_record& a, const model_record& b, int field) {
  switch (field) {
    case 0:
      return a.number == b.number;
    case 1:
      return shown_text(a.name) == shown_text(b.name);
    case 2:
      return a.age == b.age;
    case 3:
      return shown_text(a.sex) == shown_text(b.sex);
    case 4:
      return shown_text(a.birthday) == shown_text(b.birthday);
    case 5:
      return shown_text(a.address) == shown_text(b.address);
    case 6:
      return shown_text(a.phone) == shown_text(b.phone);
    default:
      // 0 and -0 are equal here, although record_digest, which hashes the bits, tells them apart.
      return a.score == b.score;
  }
}

bool search(token_reader& in, const list& records,
            std::vector<std::vector<std::size_t>>& searches) {
  if (records.empty()) return true;
  int field = 8;
  while (field == 8) {
    auto word = in.command_word();
    if (!word) return false;
    field = field_code(lowered(*word));
  }
  model_record wanted;
  if (!read_field(in, wanted, field)) return false;
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (same_value(records[i], wanted, field)) found.push_back(i);
  }
  // A search without a match adds an empty entry, while one on an empty list adds none.
  searches.push_back(found);
  return true;
}

// `file` is the list last backed up, if any.
bool backup(token_reader& in, list& records, std::optional<list>& file) {
  auto answer = in.integer();
  if (!answer) return false;
  // An empty list is not backed up, so an earlier backup survives, and a restore never gives an
  // empty list.
  if (*answer == 1 && !records.empty()) file = records;
  // Without a backup a restore ends here, before any agreement is read.
  if (*answer != 2 || !file) return true;
  if (!records.empty()) {
    for (;;) {
      auto agreed = in.integer();
      if (!agreed) return false;
      if (*agreed == 0) return true;
      if (*agreed == 1) break;
    }
  }
  records = *file;
  return true;
}

std::uint64_t mix(std::uint64_t h, const void* data, std::size_t size) {
  // FNV-1a.
  const unsigned char* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

std::uint64_t mix_text(std::uint64_t h, std::string_view text) {
  text = shown_text(text);
  // The length goes in first so that the border between neighbouring texts counts: "ab", "c" and
  // "a", "bc" get different input to the hash.
  std::uint64_t size = text.size();
  h = mix(h, &size, sizeof size);
  return mix(h, text.data(), text.size());
}

}  // namespace

std::string_view shown_text(std::string_view text) {
  // Without a zero byte find gives npos, and substr then keeps the whole text.
  return text.substr(0, text.find('\0'));
}

std::uint64_t record_digest(std::int32_t number, std::string_view name,
                            std::int32_t age, std::string_view sex,
                            std::string_view birthday, std::string_view address,
                            std::string_view phone, float score) {
  std::uint64_t h = 14695981039346656037ull;
  h = mix(h, &number, sizeof number);
  h = mix_text(h, name);
  h = mix(h, &age, sizeof age);
  h = mix_text(h, sex);
  h = mix_text(h, birthday);
  h = mix_text(h, address);
  h = mix_text(h, phone);
  std::uint32_t bits;
  std::memcpy(&bits, &score, sizeof bits);
  return mix(h, &bits, sizeof bits);
}

void list_digest::add(std::uint64_t record) {
  value_ = mix(value_, &record, sizeof record);
}

std::uint64_t digest_of(const std::vector<model_record>& records) {
  // The count is the starting value, so an empty list has the digest 0; each record is hashed on
  // top of those before it, which makes the order count.
  list_digest digest(records.size());
  for (const model_record& r : records) {
    digest.add(record_digest(r.number, r.name, r.age, r.sex, r.birthday,
                             r.address, r.phone, r.score));
  }
  return digest.value();
}

// The fuzzed input is always read to its end without an error; a failed
// read, which would give status 1 wherever it came, is tested end to end.
model_result run_model(std::string_view input) {
  token_reader in(input);
  model_result result;
  list& records = result.records;
  // The file system lasts for the session: a file backed up stays there.
  std::optional<list> file;
  result.prompt_digests.push_back(digest_of(records));
  for (;;) {
    auto word = in.command_word();
    if (!word) break;
    std::string command = lowered(*word);
    if (command == "quit") break;
    bool finished = true;
    if (command == "creat") {
      finished = creat(in, records);
    } else if (command == "add") {
      finished = add(in, records);
    } else if (command == "change") {
      finished = change(in, records);
    } else if (command == "del") {
      finished = del(in, records);
    } else if (command == "saved") {
      finished = in.integer().has_value();
    } else if (command == "search") {
      finished = search(in, records, result.searches);
    } else if (command == "backup") {
      finished = backup(in, records, file);
    }
    // show, help and every other word leave the list alone.
    if (!finished) {
      // No prompt follows a dialogue that was cut off, so no digest is added, but records keeps
      // what the command had already changed.
      result.status = 1;
      break;
    }
    result.prompt_digests.push_back(digest_of(records));
  }
  return result;
}

}  // namespace records_app::fuzz
