// Text of the score column in the record table.

#ifndef RECORDS_APP_OUTPUT_SCORE_FORMAT_H_
#define RECORDS_APP_OUTPUT_SCORE_FORMAT_H_

#include <cstddef>
#include <string>

namespace records_app {

// Writes `value` like the "%6g" directive of the record table's format:
// 6 significant digits rounded half up in magnitude on the exact binary
// value, trailing fraction zeros removed, an exponent of always three digits
// ("1.5e+006"), "1.#INF" and "1.#QNAN" for the special values, "0" for
// negative zero. Blank-padded on the left to at least 6 characters.
std::string format_score(float value);

// The longest text format_score gives: "-1.17549e-038" and the like.
inline constexpr std::size_t kLongestScore = 16;
// The room put_score needs: it writes in pieces of a fixed size, which may
// reach past the text's end.
inline constexpr std::size_t kScoreRoom = kLongestScore + 8;

// The same text written into `out`, which has room for kScoreRoom bytes;
// gives its length.
std::size_t put_score(float value, char* out);

// The two ways the text is worked out; put_score is the first, or the
// second where the first gives 0. The fast paths cover the common values
// (every score a user types among them) and give 0 for any other; the
// big-number path works out every value's exact decimal expansion. Both
// write into room for kScoreRoom bytes and give the length. Exposed so that
// the fast paths can be checked against the big numbers.
std::size_t put_score_by_fast_paths(float value, char* out);
std::size_t put_score_by_big_numbers(float value, char* out);

// put_score_by_big_numbers as a string.
std::string format_score_by_big_numbers(float value);

}  // namespace records_app

#endif  // RECORDS_APP_OUTPUT_SCORE_FORMAT_H_
