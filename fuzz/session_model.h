// A second, plain account of what a session does to the record list, written
// from the description of the dialogues: it reads the same input bytes as the
// program and says which records the list must hold after every command,
// which records each search finds, and how the run must end. It writes
// nothing; only these are compared with the program's. Its data file is the
// list as it was backed up: a restore must give exactly that list back.

#ifndef RECORDS_APP_FUZZ_SESSION_MODEL_H_
#define RECORDS_APP_FUZZ_SESSION_MODEL_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace records_app::fuzz {

// A record as the model holds it: texts are the tokens as typed.
struct model_record {
  std::int32_t number = 0;
  std::string name;
  std::int32_t age = 0;
  std::string sex;
  std::string birthday;
  std::string address;
  std::string phone;
  float score = 0.0f;
};

struct model_result {
  // 0 after 'quit' or when the input ends at the command prompt, 1 when it
  // ends inside a dialogue.
  int status = 0;
  std::vector<model_record> records;
  // The digest of the list each time the command loop writes its prompt:
  // once at the start, then after every command but 'quit'.
  std::vector<std::uint64_t> prompt_digests;
  // For each search that got its value, the positions in the list of the
  // records it finds, in list order.
  std::vector<std::vector<std::size_t>> searches;
};

model_result run_model(std::string_view input);

// A digest of a record's values; a text counts up to its first zero byte,
// as the table shows it.
std::uint64_t record_digest(std::int32_t number, std::string_view name,
                            std::int32_t age, std::string_view sex,
                            std::string_view birthday, std::string_view address,
                            std::string_view phone, float score);

// The digest of a list of `count` records, given one record digest at a
// time in list order.
class list_digest {
 public:
  explicit list_digest(std::size_t count) : value_(count) {}
  void add(std::uint64_t record);
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_;
};

std::uint64_t digest_of(const std::vector<model_record>& records);

// A text up to its first zero byte.
std::string_view shown_text(std::string_view text);

}  // namespace records_app::fuzz

#endif  // RECORDS_APP_FUZZ_SESSION_MODEL_H_
