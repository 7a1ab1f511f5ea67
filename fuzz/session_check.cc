/*
 * Plays one session of the command loop on given input bytes and aborts at the first broken rule.
 * run_model first works out from the same bytes what to expect: exit status, records, a digest of
 * the list at each prompt and the hits of each search. During the run, observed_console hands each
 * piece of output to session_observer, which checks tables, searches, saves and backups while the
 * list and the in-memory files stand as the session has just left them. check_session then
 * compares the finished run with the model and plays the input again in one large chunk, which
 * must give the same session.
 */
#include "fuzz/session_check.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "app/app_texts.h"
#include "app/command_loop.h"
#include "app/screens.h"
#include "console/console.h"
#include "dialogues/dialogue_texts.h"
#include "fuzz/session_model.h"
#include "fuzz/student_file_model.h"
#include "output/output_texts.h"
#include "records/record_list.h"
#include "system/byte_source.h"
#include "tests/support/line_ends.h"
#include "tests/support/memory_file_system.h"

namespace records_app::fuzz {

namespace {

// Does not return, so callers may go on to use an iterator or an index that the failed test has
// just ruled out. The stream is flushed first because abort() need not flush it.
[[noreturn]] void fail(const char* rule, const std::string& detail = "") {
  std::fprintf(stderr, "session check failed: %s\n", rule);
  if (!detail.empty()) std::fprintf(stderr, "%s\n", detail.c_str());
  std::fflush(stderr);
  std::abort();
}

bool ends_with(std::string_view text, std::string_view tail) {
  // The size test must come first: for a one-byte text and the tail "->", 1 - 2 would wrap around
  // and substr would throw.
  return text.size() >= tail.size() &&
         text.substr(text.size() - tail.size()) == tail;
}

using testing::crlf;

// The console hands each line of a text over on its own, without its line
// end; these are the lines the checks look for.
std::string_view line_of(std::string_view text) {
  return ends_with(text, "\n") ? text.substr(0, text.size() - 1) : text;
}

// Gives `chunk` bytes per read and counts the reads, the one at the end of
// the input included.
class stepping_source : public byte_source {
 public:
  stepping_source(std::string_view bytes, std::size_t chunk)
      : bytes_(bytes), chunk_(chunk) {}

  std::ptrdiff_t read_some(char* buffer, std::size_t size) override {
    ++reads_;
    // With a buffer of 4096, a chunk of 1 and 10 bytes left, this gives 1. At the end nothing is
    // left, so it gives 0, which tells the console that the input is over; that read has been
    // counted as well.
    std::size_t n = std::min({size, chunk_, bytes_.size() - pos_});
    std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }

  std::size_t reads() const { return reads_; }
  std::size_t delivered() const { return pos_; }

 private:
  std::string_view bytes_;
  std::size_t chunk_;
  std::size_t pos_ = 0;
  std::size_t reads_ = 0;
};

// Accepts every write, so a session never sees its output fail, and keeps the bytes for comparison
// with the observer's transcript.
class collecting_sink : public byte_sink {
 public:
  bool write_all(std::string_view bytes) override {
    bytes_.append(bytes);
    return true;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

template <std::size_t N>
std::string_view text_of(const char (&field)[N]) {
  // Views the whole array, with the zero byte and whatever follows it, so a field without a
  // terminator is never read past its end. shown_text or record_digest cuts the text at the first
  // zero byte afterwards.
  return std::string_view(field, N);
}

std::uint64_t digest_of(const student_record& r) {
  return record_digest(r.number, text_of(r.name), r.age, text_of(r.sex),
                       text_of(r.birthday), text_of(r.address),
                       text_of(r.phone), r.score);
}

std::uint64_t digest_of(const record_list& records) {
  // The digest starts from the number of records, so an empty list has the digest 0.
  list_digest digest(records.size());
  for (const student_record& r : records) digest.add(digest_of(r));
  return digest.value();
}

std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  // The unsigned type matters: as a negative char, a byte such as 0xB0 would give a negative
  // index, while here it gives "b0".
  for (unsigned char c : bytes) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

// Texts are given in hex because a field may hold bytes that do not print. Nine significant digits
// are enough to tell any two float values apart.
std::string describe(const student_record& r) {
  char score[64];
  std::snprintf(score, sizeof score, "%.9g", static_cast<double>(r.score));
  return "number " + std::to_string(r.number) + " name " +
         hex(shown_text(text_of(r.name))) + " age " + std::to_string(r.age) +
         " sex " + hex(shown_text(text_of(r.sex))) + " birthday " +
         hex(shown_text(text_of(r.birthday))) + " address " +
         hex(shown_text(text_of(r.address))) + " phone " +
         hex(shown_text(text_of(r.phone))) + " score " + score;
}

std::string describe(const model_record& r) {
  char score[64];
  std::snprintf(score, sizeof score, "%.9g", static_cast<double>(r.score));
  return "number " + std::to_string(r.number) + " name " +
         hex(shown_text(r.name)) + " age " + std::to_string(r.age) + " sex " +
         hex(shown_text(r.sex)) + " birthday " + hex(shown_text(r.birthday)) +
         " address " + hex(shown_text(r.address)) + " phone " +
         hex(shown_text(r.phone)) + " score " + score;
}

// A value left-aligned and filled with blanks to `width` bytes; a longer one
// is kept whole.
void append_column(std::string& row, std::string_view value,
                   std::size_t width) {
  row.append(value);
  // The test keeps the unsigned subtraction from wrapping: "12" in a column of 8 gains six blanks,
  // and a value of 8 bytes or more gains none, so it touches the next column.
  if (value.size() < width) row.append(width - value.size(), ' ');
}

// Checks a table row against the record it lists: seven columns of fixed
// least widths, then the score right-aligned in at least six bytes, rounded
// to six significant digits.
void check_row(std::string_view row, const student_record& r) {
  // The expected columns are built as one string and compared as a prefix, since a value longer
  // than its column pushes all later ones to the right and fixed offsets would miss them.
  std::string columns;
  append_column(columns, std::to_string(r.number), 8);
  append_column(columns, shown_text(text_of(r.name)), 8);
  append_column(columns, std::to_string(r.age), 8);
  append_column(columns, shown_text(text_of(r.sex)), 8);
  append_column(columns, shown_text(text_of(r.birthday)), 12);
  append_column(columns, shown_text(text_of(r.address)), 12);
  append_column(columns, shown_text(text_of(r.phone)), 12);
  std::string detail = "row " + hex(row) + "\nrecord " + describe(r);
  // A row shorter than the columns fails here too, so the substr that takes the score below cannot
  // start past the row's end.
  if (row.substr(0, columns.size()) != columns) {
    fail("a table row does not list its record's fields", detail);
  }
  std::string_view score = row.substr(columns.size());
  // For a score of blanks only, find_first_not_of gives npos; the minimum turns that into the
  // score's size, and digits comes out empty.
  std::string_view digits =
      score.substr(std::min(score.size(), score.find_first_not_of(' ')));
  // Blanks may only fill the score up to six bytes: "  92.5" passes, but a seven-byte score must
  // start with its first digit or sign. The allowed characters cover exponents and the spelling
  // 1.#INF; a NaN written with other letters fails.
  if (score.size() < 6 || digits.empty() ||
      (score.size() > 6 && digits.size() != score.size()) ||
      digits.find_first_not_of("0123456789.-+e#INF") != std::string::npos) {
    fail("a table row's score column is malformed", detail);
  }
  double shown;
  // strtod would stop at the '#' and read 1, so both infinities are matched by their text.
  if (digits == "1.#INF") {
    shown = std::numeric_limits<double>::infinity();
  } else if (digits == "-1.#INF") {
    shown = -std::numeric_limits<double>::infinity();
  } else {
    shown = std::strtod(std::string(digits).c_str(), nullptr);
  }
  double held = r.score;
  // Rounding to six digits shifts a value by at most 5 parts in a million, so 1e-5 leaves room:
  // 1234567 shown as 1.23457e+06 is off by 3 where about 12 is allowed. Infinity is compared
  // directly because infinity minus infinity is NaN, which would fail the tolerance test.
  bool close = std::isinf(held)
                   ? shown == held
                   : std::fabs(shown - held) <= std::fabs(held) * 1e-5;
  if (!close) fail("a table row's score is not the record's", detail);
}

// Watches every piece of text the console is given, in order, while the
// session runs.
class session_observer {
 public:
  // With `pair_reads`, every question must be preceded by a read since the
  // last one; that holds only while input arrives a byte at a time.
  // `searches` are the records each search must find, from the model.
  session_observer(const stepping_source& in, const record_list& records,
                   const testing::memory_file_system& files, bool pair_reads,
                   const std::vector<std::vector<std::size_t>>& searches)
      : in_(in),
        records_(records),
        files_(files),
        pair_reads_(pair_reads),
        searches_(searches) {}

  void on_piece(std::string_view piece) {
    // The command prompt's text also follows the yes/no choices, where it does not mark the end of
    // a command. The transcript does not hold this piece yet, so its tail shows what came just
    // before.
    bool loop_prompt =
        piece == texts::kFirstPrompt ||
        (piece == texts::kCommandPrompt && !ends_with(transcript_, choices_));
    check_question(piece);
    follow_search(piece);
    follow_table(piece, loop_prompt);
    follow_save(piece, loop_prompt);
    follow_backup(piece, loop_prompt);
    // Appended only after the checks, which rely on the transcript ending before the piece; a
    // failed question is reported with that size as its output offset.
    transcript_.append(piece);
    last_was_loop_prompt_ = loop_prompt;
    if (loop_prompt) {
      // No digest has been stored before the first prompt, so this sets the size once, to
      // everything written up to and including that prompt. It must stay ahead of the push_back.
      if (prompt_digests_.empty()) banner_size_ = transcript_.size();
      prompt_digests_.push_back(digest_of(records_));
    }
  }

  // What must hold once the run is over.
  void finish() const {
    if (table_ != table_state::none) {
      fail("a table was left unfinished or without the command prompt");
    }
    // next_search fails when the program reports more searches than the model finished; this
    // catches the opposite case, where it reports fewer.
    if (next_search_ != searches_.size()) {
      fail("a search that got its value told nothing of what it found");
    }
  }

  const std::string& transcript() const { return transcript_; }
  const std::vector<std::uint64_t>& prompt_digests() const {
    return prompt_digests_;
  }
  std::size_t row_bytes() const { return row_bytes_; }
  std::size_t banner_size() const { return banner_size_; }
  bool ended_at_loop_prompt() const { return last_was_loop_prompt_; }

 private:
  // Each state names the piece last seen and so fixes what may come next: after header a line end,
  // after header_end the rule, in rows another row or the closing rule, after row_end a line end,
  // after closed the command prompt.
  enum class table_state { none, header, header_end, rows, row_end, closed };
  enum class save_state { none, asked, path, saved, saved_empty };
  enum class search_state { none, asked, counting };
  enum class backup_state { none, asked, path, saved };

  // Every question must be answered by input before the next one is put:
  // between two questions the console must have read again. The one pair
  // without a read is the hint after add or change on an empty list, which
  // the command prompt follows on the same line.
  void check_question(std::string_view piece) {
    bool question = ends_with(piece, "->") ||
                    piece == line_of(texts::kSaveQuestion) ||
                    piece == line_of(texts::kYesNoWrongAnswer);
    if (!question || !pair_reads_) return;
    // An unchanged read count means that nothing was read between the two questions. Were input
    // such as "7\n3" to arrive in one read, the second question could be answered from the buffer
    // with the count unchanged, hence the condition on pair_reads_ above.
    if (asked_ && in_.reads() == reads_at_question_ &&
        last_question_ != texts::kCreateHint) {
      fail("a question was put again with no input read since the last one",
           "question " + hex(piece) + " after " + hex(last_question_) +
               " at output byte " + std::to_string(transcript_.size()));
    }
    asked_ = true;
    reads_at_question_ = in_.reads();
    last_question_.assign(piece);
  }

  // header, CR LF, rule, then each row with its CR LF, then the rule, and
  // then at once the command prompt.
  void follow_table(std::string_view piece, bool loop_prompt) {
    switch (table_) {
      case table_state::none:
        if (piece == line_of(texts::kTableHeader)) {
          table_ = table_state::header;
          rows_.clear();
        }
        return;
      case table_state::header:
        if (piece != "\r\n") fail("the table header has no line end");
        table_ = table_state::header_end;
        return;
      case table_state::header_end:
        if (piece != texts::kTableRule)
          fail("the table has no rule under its header");
        table_ = table_state::rows;
        return;
      case table_state::rows:
        // Any piece that is not exactly the rule is taken as a row; its content is checked only
        // once the table is closed and the prompt is there.
        if (piece == texts::kTableRule) {
          table_ = table_state::closed;
        } else {
          rows_.emplace_back(piece);
          // The 2 stands for the CR LF that follows the row. The sum runs over all tables of the
          // session and is never reset, because check_session adds it to the limit on output.
          row_bytes_ += piece.size() + 2;
          table_ = table_state::row_end;
        }
        return;
      case table_state::row_end:
        if (piece != "\r\n") fail("a table row has no line end", hex(piece));
        table_ = table_state::rows;
        return;
      case table_state::closed:
        if (!loop_prompt) {
          fail("the table is not followed by the command prompt", hex(piece));
        }
        check_rows();
        table_ = table_state::none;
        return;
    }
  }

  // A search names the number of records it finds, which must be those the
  // model finds; its table must list them and no others.
  void follow_search(std::string_view piece) {
    // A search prompt starts the search afresh from whatever state an earlier one was left in.
    // Once asked, other texts are passed over until one tells the outcome.
    for (const texts::field_texts& field : texts::kFieldTexts) {
      if (piece == field.search_prompt) {
        search_ = search_state::asked;
        return;
      }
    }
    switch (search_) {
      case search_state::none:
        return;
      case search_state::asked:
        if (piece == line_of(texts::kNothingFound)) {
          if (!next_search().empty()) {
            fail("a search found nothing where records match");
          }
          search_ = search_state::none;
        } else if (piece == texts::kFoundBefore) {
          search_ = search_state::counting;
        }
        return;
      case search_state::counting: {
        // next_search moves on with every call, so its result is kept in a reference and used for
        // both the test and the message. An empty result fails here even if 0 is told, since that
        // case must use the text for nothing found.
        const std::vector<std::size_t>& found = next_search();
        if (found.empty() || piece != std::to_string(found.size())) {
          fail("a search tells another number of records than match",
               std::string(piece) + " told, " + std::to_string(found.size()) +
                   " match");
        }
        // Points into the model's result, which must outlive the observer. The table that follows
        // is checked against these positions and not against the whole list.
        search_rows_ = &found;
        search_ = search_state::none;
        return;
      }
    }
  }

  const std::vector<std::size_t>& next_search() {
    if (next_search_ == searches_.size()) {
      fail("a search told what it found where the model finished none");
    }
    return searches_[next_search_++];
  }

  // After a backup, students.csv holds the list in its file form.
  void follow_backup(std::string_view piece, bool loop_prompt) {
    if (piece == line_of(texts::kBackupQuestion)) {
      backup_ = backup_state::asked;
      return;
    }
    switch (backup_) {
      case backup_state::none:
        return;
      case backup_state::asked:
        if (piece == texts::kSavedBefore) {
          // The piece after this text is taken as the path. If the prompt comes first, no backup
          // was reported and there is no file to check.
          backup_ = backup_state::path;
        } else if (loop_prompt) {
          backup_ = backup_state::none;
        }
        return;
      case backup_state::path:
        backup_path_.assign(piece);
        backup_ = backup_state::saved;
        return;
      case backup_state::saved:
        if (loop_prompt) {
          check_backup();
          backup_ = backup_state::none;
        }
        return;
    }
  }

  void check_backup() const {
    auto file = files_.files.find(backup_path_);
    if (file == files_.files.end()) {
      fail("the data file that was backed up cannot be read", backup_path_);
    }
    // The list is copied into model records, with texts cut at their first zero byte, so that the
    // model's own writer gives the bytes to expect. Reading the file back afterwards checks that
    // those bytes also stand for the same records.
    std::vector<model_record> held;
    for (const student_record& r : records_) {
      held.push_back({r.number, std::string(shown_text(text_of(r.name))), r.age,
                      std::string(shown_text(text_of(r.sex))),
                      std::string(shown_text(text_of(r.birthday))),
                      std::string(shown_text(text_of(r.address))),
                      std::string(shown_text(text_of(r.phone))), r.score});
    }
    if (file->second != file_of(held)) {
      fail("the data file is not the list in its file form", hex(file->second));
    }
    file_verdict verdict = judge_file(file->second);
    if (!verdict.good ||
        fuzz::digest_of(verdict.records) != digest_of(records_)) {
      fail("the data file does not read back as the list backed up");
    }
  }

  // After a save, the report file holds the file form of the table of the
  // list, which the command that follows still holds; or nothing for an
  // empty list.
  void follow_save(std::string_view piece, bool loop_prompt) {
    if (piece == line_of(texts::kSaveQuestion)) {
      save_ = save_state::asked;
      return;
    }
    switch (save_) {
      case save_state::none:
        return;
      case save_state::asked:
        // A line end may stand between the question and the answer to it, so it leaves the state
        // as it is; any other unexpected piece ends the watch.
        if (piece == "\r\n") return;
        if (piece == texts::kSavedBefore) {
          save_ = save_state::path;
        } else if (piece == line_of(texts::kEmptyList)) {
          save_ = save_state::saved_empty;
        } else {
          save_ = save_state::none;
        }
        return;
      case save_state::path:
        saved_path_.assign(piece);
        save_ = save_state::saved;
        return;
      case save_state::saved:
      case save_state::saved_empty:
        if (loop_prompt) {
          check_report(save_ == save_state::saved_empty);
          save_ = save_state::none;
        }
        return;
    }
  }

  void check_report(bool empty) const {
    // For an empty list the session tells no path, so the report is looked up by its fixed name in
    // the directory.
    std::string path =
        empty ? *files_.directory + "/" + std::string(texts::kReportName)
              : saved_path_;
    auto file = files_.files.find(path);
    if (file == files_.files.end()) {
      fail("the report file that was saved cannot be read", path);
    }
    const std::string& content = file->second;
    // A path told for an empty list fails, and so does a report said to be empty that holds even
    // one byte.
    if (empty || records_.list_is_empty()) {
      if (!empty || !content.empty()) {
        fail("the report of an empty list is not an empty file", hex(content));
      }
      return;
    }
    std::string head = crlf(texts::kTableHeader);
    head += texts::kTableRule;
    head += "\r\n";
    if (content.substr(0, head.size()) != head) {
      fail("the report does not begin with the table header and rule");
    }
    std::string_view rest = std::string_view(content).substr(head.size());
    for (const student_record& r : records_) {
      // Each row is cut at its CR LF and removed with it, hence the 2. After the last row only the
      // rule may be left, with no line end behind it.
      std::size_t end = rest.find("\r\n");
      if (end == std::string_view::npos) {
        fail("the report lacks a row", describe(r));
      }
      check_row(rest.substr(0, end), r);
      rest.remove_prefix(end + 2);
    }
    if (rest != texts::kTableRule) {
      fail("the report does not end with the rule after the last row",
           hex(rest));
    }
  }

  // A table is always of the list the command loop holds once the command
  // is over: show lists it, and creat puts the list it showed in its place.
  void check_rows() {
    if (search_rows_ != nullptr) {
      std::vector<const student_record*> all;
      for (const student_record& r : records_) all.push_back(&r);
      const std::vector<std::size_t>& found = *search_rows_;
      // Cleared before the rows are compared, so that the next table counts as one of the whole
      // list unless another search comes first.
      search_rows_ = nullptr;
      if (rows_.size() != found.size()) {
        fail("a search's table does not list the records found");
      }
      for (std::size_t i = 0; i < found.size(); ++i) {
        // Positions found {0, 2} set the second row against the third record. at() keeps a
        // position that the program's list does not have from reading past the vector.
        check_row(rows_[i], *all.at(found[i]));
      }
      return;
    }
    // The counts must match before the loop below, which steps through the rows by index without a
    // test of its own.
    if (rows_.size() != records_.size()) {
      fail("the table does not list every record",
           std::to_string(rows_.size()) + " rows for " +
               std::to_string(records_.size()) + " records");
    }
    std::size_t i = 0;
    for (const student_record& r : records_) check_row(rows_[i++], r);
  }

  // The source, the list, the files and the searches are held by reference, so all of them must
  // outlive the observer, and the list is always seen in its present state.
  const stepping_source& in_;
  const record_list& records_;
  const testing::memory_file_system& files_;
  const bool pair_reads_;
  const std::string choices_ = crlf(texts::kYesNoChoices);
  std::string transcript_;
  std::vector<std::uint64_t> prompt_digests_;
  std::size_t banner_size_ = 0;
  bool last_was_loop_prompt_ = false;
  bool asked_ = false;
  std::size_t reads_at_question_ = 0;
  std::string last_question_;
  table_state table_ = table_state::none;
  std::vector<std::string> rows_;
  std::size_t row_bytes_ = 0;
  save_state save_ = save_state::none;
  std::string saved_path_;
  const std::vector<std::vector<std::size_t>>& searches_;
  std::size_t next_search_ = 0;
  search_state search_ = search_state::none;
  const std::vector<std::size_t>* search_rows_ = nullptr;
  backup_state backup_ = backup_state::none;
  std::string backup_path_;
};

class observed_console : public console {
 public:
  observed_console(byte_source& in, byte_sink& out, session_observer& observer)
      : console(in, out), observer_(observer) {}

 protected:
  // The observer is told before the piece is passed on. Without the second call nothing would
  // reach the sink, and the delivered output would differ from the transcript.
  void write_bytes(std::string_view bytes) override {
    observer_.on_piece(bytes);
    console::write_bytes(bytes);
  }

 private:
  session_observer& observer_;
};

struct session_run {
  int status = 0;
  std::string transcript;
  std::string delivered;
  std::vector<std::uint64_t> prompt_digests;
  std::size_t row_bytes = 0;
  std::size_t banner_size = 0;
  std::size_t input_read = 0;
  bool ended_at_loop_prompt = false;
  record_list records;
};

void run_session(std::string_view input, std::size_t chunk,
                 const model_result& expected, session_run& run) {
  // The list in run is the one the session works on, so run must be fresh for each session; the
  // observer reads that same list at every prompt.
  stepping_source in(input, chunk);
  collecting_sink out;
  testing::memory_file_system files;
  session_observer observer(in, run.records, files, chunk == 1,
                            expected.searches);
  {
    // The inner scope destroys the console before the sink is read, so that anything written at
    // its end is counted as delivered.
    observed_console con(in, out, observer);
    run.status = command_loop(con, files, run.records);
  }
  observer.finish();
  run.transcript = observer.transcript();
  run.delivered = out.bytes();
  run.prompt_digests = observer.prompt_digests();
  run.row_bytes = observer.row_bytes();
  run.banner_size = observer.banner_size();
  run.input_read = in.delivered();
  run.ended_at_loop_prompt = observer.ended_at_loop_prompt();
}

// The most any one answer makes the program write, rows of a table aside:
// the help screen and the command prompt are the longest reply, and every
// other fixed text is far shorter than the margin.
std::size_t longest_reply() {
  // Worked out on the first call and kept, as the help screen does not depend on the input. The
  // source is empty because only the output matters here.
  static const std::size_t size = [] {
    stepping_source in("", 1);
    collecting_sink out;
    {
      console con(in, out);
      print_help(con);
    }
    return out.bytes().size() + 1024;
  }();
  return size;
}

template <std::size_t N>
void check_terminated(const char (&field)[N], const char* name,
                      const student_record& r) {
  // Searches no further than the field's capacity; a field filled to its last byte would let code
  // that reads it as a C string run on into the next field.
  if (std::memchr(field, '\0', N) == nullptr) {
    fail("a text field holds no zero byte within its capacity",
         std::string(name) + " of record " + std::to_string(r.number));
  }
}

}  // namespace

std::string session_output(std::string_view input) {
  model_result expected = run_model(input);
  session_run run;
  // The observer's checks still run here, so an input that breaks one of them aborts before any
  // output is returned; the comparisons made by check_session are left out.
  run_session(input, 1, expected, run);
  return run.delivered;
}

void check_session(std::string_view input) {
  // Byte by byte, so that the console must read again before every answer
  // and the questions can be matched with the reads.
  model_result expected = run_model(input);
  session_run run;
  run_session(input, 1, expected, run);

  if (run.delivered != run.transcript) {
    fail("the output delivered differs from the texts written");
  }
  if (run.status != 0 && run.status != 1) {
    fail("exit status is neither 0 nor 1", std::to_string(run.status));
  }
  // Status 0 must go with an end at the command prompt or after the farewell, and status 1 with
  // any other end, so both mismatches fail.
  bool ended_quietly = run.ended_at_loop_prompt ||
                       ends_with(run.transcript, crlf(texts::kFarewell));
  if ((run.status == 0) != ended_quietly) {
    fail(run.status == 0
             ? "status 0 although the run ended inside a dialogue"
             : "status 1 although the run ended at the command prompt");
  }

  for (const student_record& r : run.records) {
    check_terminated(r.name, "name", r);
    check_terminated(r.sex, "sex", r);
    check_terminated(r.birthday, "birthday", r);
    check_terminated(r.address, "address", r);
    check_terminated(r.phone, "phone", r);
  }

  // Every byte read may bring at most one reply, and the 1 leaves room for one more even on empty
  // input. With a banner of 500, a longest reply of 2000 and 10 bytes read, 22500 bytes are
  // allowed besides the table rows, which grow with the list and are therefore added as counted.
  std::size_t bound =
      run.banner_size + longest_reply() * (run.input_read + 1) + run.row_bytes;
  if (run.transcript.size() > bound) {
    fail("more output than the input read can account for",
         std::to_string(run.transcript.size()) + " bytes written for " +
             std::to_string(run.input_read) + " bytes read");
  }

  if (run.status != expected.status) {
    fail("exit status differs from the dialogue's end",
         "program " + std::to_string(run.status) + ", expected " +
             std::to_string(expected.status));
  }
  std::size_t i = 0;
  for (const student_record& r : run.records) {
    if (i >= expected.records.size()) {
      fail("the list holds a record that no finished dialogue made",
           describe(r));
    }
    const model_record& m = expected.records[i++];
    // Compared through digests, since the program keeps fixed arrays and the model strings; both
    // texts count only up to their first zero byte. i has already moved on, so the message names i
    // - 1.
    if (digest_of(r) != record_digest(m.number, m.name, m.age, m.sex,
                                      m.birthday, m.address, m.phone,
                                      m.score)) {
      fail("a record differs from the answers given",
           "record " + std::to_string(i - 1) + "\nprogram  " + describe(r) +
               "\nexpected " + describe(m));
    }
  }
  if (i != expected.records.size()) {
    fail("the list lacks a record that a finished dialogue made",
         std::to_string(i) + " records, expected " +
             std::to_string(expected.records.size()));
  }
  if (run.prompt_digests != expected.prompt_digests) {
    std::size_t at = 0;
    // Finds the first prompt at which the two differ. If one run is merely shorter, this stops at
    // its length: 3 digests against 5 that begin alike give 3.
    while (at < run.prompt_digests.size() &&
           at < expected.prompt_digests.size() &&
           run.prompt_digests[at] == expected.prompt_digests[at]) {
      ++at;
    }
    fail("the list at a command prompt differs from the answers given",
         "command prompt " + std::to_string(at) + " of " +
             std::to_string(run.prompt_digests.size()) + ", expected " +
             std::to_string(expected.prompt_digests.size()) + " prompts");
  }

  // However the input arrives, the session is the same.
  session_run whole;
  // A chunk larger than the input never limits a read, so only the console's own buffer decides
  // how the bytes are split. The model's result serves again because it depends on the bytes
  // alone.
  run_session(input, input.size() + 1, expected, whole);
  if (whole.status != run.status || whole.delivered != run.delivered ||
      digest_of(whole.records) != digest_of(run.records)) {
    fail("the session differs when the input arrives all at once");
  }
}

}  // namespace records_app::fuzz
