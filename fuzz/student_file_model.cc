/*
 * Judges the raw bytes of a student table and writes such tables back out, all in memory.
 * judge_file settles the encoding, cuts the bytes into lines, finds the header's separator, then
 * passes each line through split, gbk_of and judge_field, stopping at the first fault. Field text
 * is held as GBK whatever the input's encoding, so length limits count GBK bytes. In the other
 * direction the two file_of functions build lines from records, and gbk_to_utf8 and utf16_of
 * convert the finished text. The helpers share no state except constant tables.
 */
#include "fuzz/student_file_model.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>

#include "util/gbk_table.h"

namespace records_app::fuzz {

namespace {

constexpr std::string_view kHeader =
    "学号,姓名,年龄,性别,出生年月,住址,电话号码,成绩";
constexpr std::array<std::string_view, 8> kGbkLabels = {
    "学号", "姓名", "年龄", "性别", "出生年月", "住址", "电话号码", "成绩"};
constexpr std::string_view kMark = "\xEF\xBB\xBF";
// Text capacities less the zero byte, by field; 0 for the number fields.
constexpr std::size_t kTextLimit[8] = {0, 51, 0, 9, 49, 49, 49, 0};

// An empty view is not a number here, so callers that allow a missing part, as real does around
// the point, must test for empty themselves.
bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Gives none both for text that is not an integer and for one outside 32 bits; judge_field tests
// the shape first to tell the two apart. "+007" gives 7, and a lone sign gives none.
std::optional<std::int32_t> integer(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (!all_digits(s)) return std::nullopt;
  while (s.size() > 1 && s[0] == '0') s.remove_prefix(1);
  // Leading zeros are gone by now, so more than 10 digits cannot fit in 32 bits. The cut also
  // keeps std::stoll from throwing, since 10 digits always fit in 64 bits.
  if (s.size() > 10) return std::nullopt;
  std::int64_t v = std::stoll(std::string(s));
  // The sign is applied in 64 bits before the range test, so "-2147483648" is accepted although
  // 2147483648 alone is out of range.
  if (negative) v = -v;
  if (v < std::numeric_limits<std::int32_t>::min() ||
      v > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(v);
}

// The console's grammar, the whole field: sign, digits, point, digits,
// and an exponent whose digits may be missing; at least one digit before
// the exponent. The C library rounds the accepted text.
std::optional<float> real(std::string_view s) {
  // The infinities are matched by exact spelling. "+inf" and "INF" fall through to the digit tests
  // and are refused, and so is "nan".
  if (s == "inf") return std::numeric_limits<float>::infinity();
  if (s == "-inf") return -std::numeric_limits<float>::infinity();
  std::size_t e = s.find_first_of("eE");
  // With no exponent, e is npos and substr takes the whole text. For "e5" the mantissa is empty,
  // and the digit test below refuses it.
  std::string_view mantissa = s.substr(0, e);
  std::string_view body = mantissa;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    body.remove_prefix(1);
  }
  std::size_t point = body.find('.');
  std::string_view whole = body.substr(0, point);
  std::string_view fraction =
      point == std::string_view::npos ? "" : body.substr(point + 1);
  // One side of the point may be empty but not both: "1." and ".5" pass, "." and "+" do not.
  bool digits_ok = (whole.empty() || all_digits(whole)) &&
                   (fraction.empty() || all_digits(fraction)) &&
                   !(whole.empty() && fraction.empty());
  if (!digits_ok) return std::nullopt;
  // The text for strtof is rebuilt from checked pieces, so it holds nothing the grammar above did
  // not accept. "1.5e+" becomes "1.5" and "2e3" stays "2e3".
  std::string text(mantissa);
  if (e != std::string_view::npos) {
    std::string_view exponent = s.substr(e + 1);
    std::string_view digits = exponent;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
      digits.remove_prefix(1);
    }
    if (!digits.empty() && !all_digits(digits)) return std::nullopt;
    // An exponent without digits is ignored.
    if (!digits.empty()) text += "e" + std::string(exponent);
  }
  // A value too large for a float comes back from strtof as infinity and is accepted, so "1e99"
  // yields the same score as "inf".
  return std::strtof(text.c_str(), nullptr);
}

// A file as the units it is framed in: its bytes, or for UTF-16 its code
// units, with kOddByte for a byte left over at the end.
using units = std::u32string;
// One past the last Unicode code point, so it cannot equal a real code unit, a separator, a quote
// or a line end. It stays in its field until utf16_code_points refuses it.
constexpr char32_t kOddByte = 0x110000;

// The fields of a line, or where its quoting broke.
struct split_line {
  std::vector<units> fields;
  // The last field is the one whose quoting broke: "quoting", or "open
  // quote" when a quote was still open at the line's end.
  std::string broken;
};

// Cuts one line at `sep`, undoing quotes: 1,"a""b",c gives the fields 1, a"b and c. At least one
// field is returned, even for an empty line, and callers rely on that when they take the last
// field as the broken one.
split_line split(const units& line, char32_t sep) {
  split_line out;
  std::size_t i = 0;
  for (;;) {
    units field;
    if (i < line.size() && line[i] == U'"') {
      ++i;
      for (;;) {
        if (i == line.size()) {
          out.fields.push_back(field);
          out.broken = "open quote";  // never closed
          return out;
        }
        // Inside quotes a doubled quote stands for one quote character; a single one closes the
        // field. Separators in between are plain text.
        if (line[i] == U'"') {
          if (i + 1 < line.size() && line[i + 1] == U'"') {
            field += U'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line[i++];
      }
      out.fields.push_back(field);
      if (i == line.size()) return out;
      // Only a separator or the line's end may follow a closing quote. "ab"c breaks here, with ab
      // kept as the last field.
      if (line[i] != sep) {
        out.broken = "quoting";
        return out;
      }
      // Going round again after a separator matters at the line's end: a trailing separator leaves
      // i at line.size(), and the unquoted branch then adds one empty field.
      ++i;
      continue;
    }
    std::size_t end = line.find(sep, i);
    units raw = line.substr(i, end == units::npos ? units::npos : end - i);
    out.fields.push_back(raw);
    // A quote is allowed only as the first character of a field, so ab"c is broken. The raw text
    // is stored first to keep the broken field last in the list.
    if (raw.find(U'"') != units::npos) {
      out.broken = "quoting";
      return out;
    }
    if (end == units::npos) return out;
    i = end + 1;
  }
}

// A UTF-8 text as code points, decoded by the standard's rules: the
// shortest form only, no surrogates, nothing past U+10FFFF, nothing cut
// short. None when it is not UTF-8.
std::optional<std::u32string> code_points(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 0;
    // A length of 0 means the byte cannot start a character: a continuation byte or 0xF8 and
    // above. The second test keeps the loop below from reading past the end.
    if (length == 0 || i + length > text.size()) return std::nullopt;
    char32_t cp = length == 1   ? lead
                  : length == 2 ? lead & 0x1Fu
                  : length == 3 ? lead & 0x0Fu
                                : lead & 0x07u;
    for (int k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (next & 0x3Fu);
    }
    // Smallest code point for each length, indexed by length. The bytes C0 80 decode to 0, below
    // the 0x80 needed for two bytes, and are refused as an overlong form.
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[length] || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return std::nullopt;
    }
    out.push_back(cp);
    i += length;
  }
  return out;
}

// The code points of a field of UTF-16 units: pairs joined; none when a
// surrogate is unpaired or a byte was left over.
std::optional<std::u32string> utf16_code_points(const units& field) {
  std::u32string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    char32_t u = field[i];
    if (u == kOddByte || (u >= 0xDC00 && u <= 0xDFFF)) return std::nullopt;
    // A high surrogate needs a low one right after it. D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600, and the extra ++i skips the second half. A left-over byte after a high
    // surrogate fails the range test too.
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 == field.size() || field[i + 1] < 0xDC00 ||
          field[i + 1] > 0xDFFF) {
        return std::nullopt;
      }
      out.push_back(0x10000 + ((u - 0xD800) << 10) + (field[i + 1] - 0xDC00));
      ++i;
      continue;
    }
    out.push_back(u);
  }
  return out;
}

// Narrows each unit to one byte. This loses nothing for GBK and UTF-8 input, where judge_file
// stores one byte per unit; UTF-16 units must not come through here.
std::string bytes_of(const units& field) {
  std::string out;
  for (char32_t u : field) out += static_cast<char>(u);
  return out;
}

// A field's text as GBK, or why it cannot be: by the table from UTF-8 and
// UTF-16, as it stands in a GBK file.
std::optional<std::string> gbk_of(const units& field,
                                  const std::string& encoding,
                                  std::string& why) {
  // GBK bytes are passed on undecoded, so malformed double-byte sequences are not refused at this
  // point.
  if (encoding == "gbk") return bytes_of(field);
  std::optional<std::u32string> cps = encoding == "utf-16"
                                          ? utf16_code_points(field)
                                          : code_points(bytes_of(field));
  if (!cps) {
    why = encoding == "utf-16" ? "not utf-16" : "not utf-8";
    return std::nullopt;
  }
  std::string gbk;
  for (char32_t cp : *cps) {
    if (cp < 0x80) {
      gbk += static_cast<char>(cp);
      continue;
    }
    // The table answers 0 for a character it lacks. Codes above 0xFF go out as two bytes, high
    // byte first; smaller ones as a single byte.
    std::uint16_t code = gbk_code(cp);
    if (code == 0) {
      why = "not in gbk";
      return std::nullopt;
    }
    if (code > 0xFF) gbk += static_cast<char>(code >> 8);
    gbk += static_cast<char>(code & 0xFF);
  }
  return gbk;
}

// Field `index`'s value as GBK: the cause of the first check it fails, or
// none when it is good and stored into `r`.
std::optional<std::string> judge_field(int index, std::string value,
                                       model_record& r, std::size_t& count) {
  // `index` must be 0 to 7, the field's place once any index column is gone. `count` is set only
  // for "too long", and judge_file reads a nonzero count as the sign that a limit applies.
  switch (index) {
    case 0:
    case 2: {
      std::string_view digits = value;
      if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        digits.remove_prefix(1);
      }
      if (!all_digits(digits)) return "not integer";
      auto v = integer(value);
      if (!v) return "out of range";
      (index == 0 ? r.number : r.age) = *v;
      return std::nullopt;
    }
    case 7: {
      auto v = real(value);
      if (!v) return "not number";
      r.score = *v;
      return std::nullopt;
    }
    default: {
      // Tested before the length, so a text that is both too long and holds a zero byte reports
      // "zero byte".
      if (value.find('\0') != std::string::npos) return "zero byte";
      // Counts GBK bytes, not characters: the name's limit of 51 leaves room for 25 double-byte
      // characters and one ASCII character.
      if (value.size() > kTextLimit[index]) {
        count = value.size();
        return "too long";
      }
      std::string* texts[8] = {nullptr,     &r.name,    nullptr,  &r.sex,
                               &r.birthday, &r.address, &r.phone, nullptr};
      *texts[index] = value;
      return std::nullopt;
    }
  }
}

// Builds a verdict for a fault. It leaves `encoding` alone; once the header has been recognised,
// judge_file fills that in through its `fault` lambda.
file_verdict bad(std::size_t line, std::string what, std::string why,
                 std::size_t count = 0, std::size_t limit = 0) {
  file_verdict v;
  v.line = line;
  v.what = std::move(what);
  v.why = std::move(why);
  v.count = count;
  v.limit = limit;
  return v;
}

// Whether the header's fields are the eight labels in `encoding`, then
// nothing but empty fields; after an empty first field, the index's.
bool labels_are(const std::vector<units>& fields, const std::string& encoding,
                bool& index) {
  // Written on every call, even one that returns false, so the value is meaningful only after a
  // call that returned true.
  index = !fields.empty() && fields[0].empty();
  std::size_t first = index ? 1 : 0;
  if (fields.size() < first + 8) return false;
  for (std::size_t i = first; i < fields.size(); ++i) {
    if (i >= first + 8) {
      if (!fields[i].empty()) return false;
      continue;
    }
    std::string why;
    std::optional<std::string> gbk = gbk_of(fields[i], encoding, why);
    if (!gbk || *gbk != kGbkLabels[i - first]) return false;
  }
  return true;
}

bool needs_quotes(std::string_view text, char sep) {
  return text.find_first_of(std::string{sep, '"'}) != std::string_view::npos;
}

// Quotes are decided on what shown_text returns, not on the text passed in. With a comma
// separator, a"b is written as "a""b".
void append_text(std::string& out, std::string_view text, char sep = ',') {
  text = shown_text(text);
  if (!needs_quotes(text, sep)) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

file_verdict judge_file(std::string_view bytes) {
  // The byte-order mark fixes the encoding; without one, line 1 tells.
  std::vector<std::string> encodings = {"gbk", "utf-8"};
  // Holds bytes or UTF-16 code units alike, so one line cutter and one field splitter serve every
  // encoding. In GBK this works on bytes because second bytes start at 0x40, above every
  // separator, quote and line end.
  units file;
  if (bytes.starts_with(kMark)) {
    encodings = {"utf-8"};
    bytes.remove_prefix(kMark.size());
  } else if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    encodings = {"utf-16"};
    bool big = bytes[0] == '\xFE';
    bytes.remove_prefix(2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      auto a = static_cast<unsigned char>(bytes[i]);
      auto b = static_cast<unsigned char>(bytes[i + 1]);
      // After FE FF the bytes 00 31 make 0x0031; after FF FE the same unit is stored as 31 00.
      file.push_back(big ? a << 8 | b : b << 8 | a);
    }
    if (bytes.size() % 2 != 0) file.push_back(kOddByte);
  }
  if (encodings[0] != "utf-16") {
    // The cast through unsigned char keeps bytes from 0x80 up in the range 0x80 to 0xFF; a signed
    // char would turn into a huge char32_t.
    for (char c : bytes) file.push_back(static_cast<unsigned char>(c));
  }
  // Lines end at LF, CR LF, or a CR that no LF follows.
  std::vector<units> lines;
  std::size_t start = 0;
  while (start < file.size()) {
    // Lines are cut before quotes are looked at, so a quoted field cannot span lines; a line break
    // inside quotes shows up as "open quote". A final line end adds no empty line after it.
    std::size_t end = file.find_first_of(U"\r\n", start);
    if (end == units::npos) {
      lines.push_back(file.substr(start));
      break;
    }
    lines.push_back(file.substr(start, end - start));
    start = end + 1;
    if (file[end] == U'\r' && start < file.size() && file[start] == U'\n') {
      ++start;
    }
  }
  // Reached for empty input and for a byte-order mark with nothing after it.
  if (lines.empty()) return bad(1, "header", "header");
  // The separator and the encoding that make line 1 the header.
  std::string encoding;
  char32_t sep = 0;
  bool index = false;
  for (char32_t candidate : {U',', U'\t', U';'}) {
    split_line header = split(lines[0], candidate);
    for (const std::string& e : encodings) {
      // The test of encoding.empty() comes first so that labels_are is not called again after a
      // match, which would overwrite `index`. Without a mark GBK is tried before UTF-8, and comma
      // before tab before semicolon.
      if (encoding.empty() && header.broken.empty() &&
          labels_are(header.fields, e, index)) {
        encoding = e;
        sep = candidate;
      }
    }
    if (!encoding.empty()) break;
  }
  if (encoding.empty()) return bad(1, "header", "header");
  file_verdict verdict;
  verdict.encoding = encoding;
  // The returned verdict is the one made by bad(), not `verdict`, so records gathered before the
  // fault are not in it.
  auto fault = [&encoding](file_verdict v) {
    v.encoding = encoding;
    return v;
  };
  // Skipped blank lines still advance n, so n + 1 is the line's place in the file, counted from 1.
  for (std::size_t n = 1; n < lines.size(); ++n) {
    split_line s = split(lines[n], sep);
    std::vector<units>& fields = s.fields;
    // The index is left out; a break in it is the number's.
    if (index && !fields.empty()) {
      // With a single field the break lies in the index itself, and it is charged to field 0. This
      // return also ensures that a broken line still has a field left after the erase below.
      if (!s.broken.empty() && fields.size() == 1) {
        return fault(bad(n + 1, "0", s.broken));
      }
      fields.erase(fields.begin());
    }
    bool blank = true;
    for (const units& f : fields) blank = blank && f.empty();
    // A line of nothing but separators is skipped, and so is one that holds only an index value,
    // since its field list is empty after the erase.
    if (s.broken.empty() && blank) continue;
    model_record r;
    if (!s.broken.empty()) {
      // The broken field is taken off and the ones before it are judged first, so the leftmost
      // fault wins: x,"ab reports "not integer" for field 0, not the open quote. A break past the
      // eighth field is reported as a count fault.
      std::size_t broken = fields.size() - 1;
      if (broken >= 8) return fault(bad(n + 1, "count", s.broken));
      fields.pop_back();
    } else {
      while (fields.size() > 8 && fields.back().empty()) fields.pop_back();
      if (fields.size() != 8) {
        return fault(bad(n + 1, "count", "count", fields.size()));
      }
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
      std::size_t count = 0;
      std::string why;
      std::optional<std::string> gbk = gbk_of(fields[i], encoding, why);
      std::optional<std::string> wrong =
          gbk ? judge_field(static_cast<int>(i), *gbk, r, count) : why;
      if (wrong) {
        return fault(bad(n + 1, std::to_string(i), *wrong, count,
                         count == 0 ? 0 : kTextLimit[i]));
      }
    }
    // Every field up to the broken one was good: the broken one is wrong.
    if (!s.broken.empty()) {
      return fault(bad(n + 1, std::to_string(fields.size()), s.broken));
    }
    verdict.records.push_back(r);
  }
  // A file with only a header gets here too, and is good with no records.
  verdict.good = true;
  return verdict;
}

// Decodes GBK to UTF-8. A byte that starts no known code is copied as it stands when `keep` is
// set, so the result may then not be valid UTF-8; otherwise the whole conversion gives none.
std::optional<std::string> gbk_to_utf8(std::string_view gbk, bool keep) {
  // The reverse of gbk_code, built once on the first call. Should two code points share a code,
  // the higher one wins because it is stored last.
  static const std::map<std::uint16_t, char32_t> kCodePoints = [] {
    std::map<std::uint16_t, char32_t> table;
    for (char32_t cp = 0x80; cp <= 0xFFFF; ++cp) {
      if (std::uint16_t code = gbk_code(cp)) table[code] = cp;
    }
    return table;
  }();
  std::string out;
  for (std::size_t i = 0; i < gbk.size(); ++i) {
    auto byte = static_cast<unsigned char>(gbk[i]);
    char32_t cp = byte;
    std::size_t length = 1;
    if (byte >= 0x80) {
      auto one = kCodePoints.find(byte);
      auto two = i + 1 < gbk.size()
                     ? kCodePoints.find(static_cast<std::uint16_t>(
                           byte << 8 | static_cast<unsigned char>(gbk[i + 1])))
                     : kCodePoints.end();
      // A single-byte code takes precedence over a pair that starts with the same byte. Both
      // lookups need the high bit set; lower bytes pass through as ASCII.
      if (one != kCodePoints.end()) {
        cp = one->second;
      } else if (two != kCodePoints.end()) {
        cp = two->second;
        length = 2;
      } else if (keep) {
        out += gbk[i];
        continue;
      } else {
        return std::nullopt;
      }
    }
    i += length - 1;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      // Three bytes are enough, since the table stops at 0xFFFF. 0x5B66 becomes E5 AD A6.
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// Writes the records with comma separators and CR LF line ends, with no index column and no
// byte-order mark.
std::string file_of(const std::vector<model_record>& records) {
  std::string out(kHeader);
  out += "\r\n";
  for (const model_record& r : records) {
    out += std::to_string(r.number) + ",";
    append_text(out, r.name);
    out += "," + std::to_string(r.age) + ",";
    append_text(out, r.sex);
    out += ",";
    append_text(out, r.birthday);
    out += ",";
    append_text(out, r.address);
    out += ",";
    append_text(out, r.phone);
    out += ",";
    if (std::isinf(r.score)) {
      out += r.score > 0 ? "inf" : "-inf";
    } else {
      char text[64];
      // to_chars gives the shortest text that reads back as the same float and writes no zero
      // byte, so result.ptr marks the end. Its exponent form, such as "1e+20", is one that real
      // accepts.
      auto result = std::to_chars(text, text + sizeof text, r.score);
      out.append(text, result.ptr);
    }
    out += "\r\n";
  }
  return out;
}

// Writes the same records in the layout `form` asks for. Lines are built and quoted first and
// converted as a whole at the end, so the result is none when gbk_to_utf8 cannot decode the text.
std::optional<std::string> file_of(const std::vector<model_record>& records,
                                   const file_form& form) {
  const char sep = form.separator;
  auto line = [&](const std::vector<std::string>& fields, std::size_t n) {
    std::string out;
    // n is 0 for the header and counts records from 1. The "pandas" index leaves the header cell
    // empty and numbers records from 0; the "r" index writes "" and then "1", in quotes. split
    // reads both header cells as empty, which is how labels_are detects an index.
    if (form.index == "pandas") out += n == 0 ? "" : std::to_string(n - 1);
    if (form.index == "r") {
      out += '"' + (n == 0 ? std::string() : std::to_string(n)) + '"';
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0 || !form.index.empty()) out += sep;
      out += fields[i];
    }
    return out + form.line_end;
  };
  std::vector<std::string> labels(kGbkLabels.begin(), kGbkLabels.end());
  std::string gbk = line(labels, 0);
  std::size_t n = 1;
  for (const model_record& r : records) {
    auto text = [sep](std::string_view t) {
      std::string out;
      append_text(out, t, sep);
      return out;
    };
    std::string score;
    if (std::isinf(r.score)) {
      score = r.score > 0 ? "inf" : "-inf";
    } else {
      char digits[64];
      auto result = std::to_chars(digits, digits + sizeof digits, r.score);
      score.assign(digits, result.ptr);
    }
    gbk += line(
        {std::to_string(r.number), text(r.name), std::to_string(r.age),
         text(r.sex), text(r.birthday), text(r.address), text(r.phone), score},
        n++);
  }
  if (form.encoding == "gbk") return gbk;
  std::optional<std::string> utf8 = gbk_to_utf8(gbk);
  // UTF-8 goes out without a byte-order mark, while utf16_of puts one in front. Any encoding name
  // not tested here gives little-endian UTF-16.
  if (!utf8 || form.encoding == "utf-8") return utf8;
  return utf16_of(*utf8, form.encoding == "utf-16be");
}

std::string utf16_of(std::string_view utf8, bool big_endian) {
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  auto unit = [&out, big_endian](char32_t u) {
    char high = static_cast<char>(u >> 8);
    char low = static_cast<char>(u & 0xFF);
    out += big_endian ? high : low;
    out += big_endian ? low : high;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    // The longest valid character at i, or a lone byte.
    std::size_t length = 1;
    std::optional<std::u32string> cps;
    // A cut-off character does not decode, so the first length that succeeds holds exactly one
    // character, and (*cps)[0] is all of it.
    for (std::size_t n = 1; n <= 4 && i + n <= utf8.size(); ++n) {
      cps = code_points(utf8.substr(i, n));
      if (cps) {
        length = n;
        break;
      }
    }
    if (!cps) {
      // An undecodable byte becomes a lone low surrogate: 0xFF gives 0xDCFF. High surrogates are
      // written only with their own partner, so this unit stays unpaired and utf16_code_points
      // refuses it.
      unit(0xDC00 + static_cast<unsigned char>(utf8[i]));
      ++i;
      continue;
    }
    char32_t cp = (*cps)[0];
    if (cp >= 0x10000) {
      // Splits the offset above 0x10000 into two 10-bit halves: 0x1F600 leaves 0xF600, giving D83D
      // and DE00.
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
    i += length;
  }
  return out;
}

}  // namespace records_app::fuzz
