#include "fuzz/student_file_model.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

namespace records_app::fuzz {

namespace {

constexpr std::string_view kHeader =
    "学号,姓名,年龄,性别,出生年月,住址,电话号码,成绩";
// Text capacities less the zero byte, by field; 0 for the number fields.
constexpr std::size_t kTextLimit[8] = {0, 51, 0, 9, 49, 49, 49, 0};

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::optional<std::int32_t> integer(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (!all_digits(s)) return std::nullopt;
  while (s.size() > 1 && s[0] == '0') s.remove_prefix(1);
  if (s.size() > 10) return std::nullopt;
  std::int64_t v = std::stoll(std::string(s));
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
  if (s == "inf") return std::numeric_limits<float>::infinity();
  if (s == "-inf") return -std::numeric_limits<float>::infinity();
  std::size_t e = s.find_first_of("eE");
  std::string_view mantissa = s.substr(0, e);
  std::string_view body = mantissa;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    body.remove_prefix(1);
  }
  std::size_t point = body.find('.');
  std::string_view whole = body.substr(0, point);
  std::string_view fraction =
      point == std::string_view::npos ? "" : body.substr(point + 1);
  bool digits_ok = (whole.empty() || all_digits(whole)) &&
                   (fraction.empty() || all_digits(fraction)) &&
                   !(whole.empty() && fraction.empty());
  if (!digits_ok) return std::nullopt;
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
  return std::strtof(text.c_str(), nullptr);
}

// The fields of a line, or where its quoting broke.
struct split_line {
  std::vector<std::string> fields;
  bool broken = false;  // the last field is the one whose quoting broke
};

split_line split(std::string_view line) {
  split_line out;
  std::size_t i = 0;
  for (;;) {
    std::string field;
    if (i < line.size() && line[i] == '"') {
      ++i;
      for (;;) {
        if (i == line.size()) {
          out.fields.push_back(field);
          out.broken = true;  // never closed
          return out;
        }
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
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
      if (line[i] != ',') {
        out.broken = true;
        return out;
      }
      ++i;
      continue;
    }
    std::size_t end = line.find(',', i);
    std::string_view raw = line.substr(
        i, end == std::string_view::npos ? std::string_view::npos : end - i);
    out.fields.emplace_back(raw);
    if (raw.find('"') != std::string_view::npos) {
      out.broken = true;
      return out;
    }
    if (end == std::string_view::npos) return out;
    i = end + 1;
  }
}

// Whether field `index` holds a good value, stored into `r`.
bool judge_field(int index, const std::string& value, model_record& r) {
  switch (index) {
    case 0:
    case 2: {
      auto v = integer(value);
      if (!v) return false;
      (index == 0 ? r.number : r.age) = *v;
      return true;
    }
    case 7: {
      auto v = real(value);
      if (!v) return false;
      r.score = *v;
      return true;
    }
    default: {
      if (value.size() > kTextLimit[index]) return false;
      if (value.find('\0') != std::string::npos) return false;
      std::string* texts[8] = {nullptr,     &r.name,    nullptr,  &r.sex,
                               &r.birthday, &r.address, &r.phone, nullptr};
      *texts[index] = value;
      return true;
    }
  }
}

file_verdict bad(std::size_t line, std::string what) {
  file_verdict v;
  v.line = line;
  v.what = std::move(what);
  return v;
}

bool needs_quotes(std::string_view text) {
  return text.find_first_of(",\"") != std::string_view::npos;
}

void append_text(std::string& out, std::string_view text) {
  text = shown_text(text);
  if (!needs_quotes(text)) {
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
  // Lines end at LF; the CR right before it is the line end's.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t lf = bytes.find('\n', start);
    if (lf == std::string_view::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    std::string_view line = bytes.substr(start, lf - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = lf + 1;
  }
  if (lines.empty() || lines[0] != kHeader) return bad(1, "header");
  file_verdict verdict;
  for (std::size_t n = 1; n < lines.size(); ++n) {
    if (lines[n].empty()) continue;
    split_line s = split(lines[n]);
    model_record r;
    int count = static_cast<int>(s.fields.size());
    if (s.broken && count > 8) return bad(n + 1, "count");
    if (!s.broken && count != 8) return bad(n + 1, "count");
    for (int i = 0; i < count; ++i) {
      if (!judge_field(i, s.fields[i], r)) {
        return bad(n + 1, std::to_string(i));
      }
    }
    // Every field up to the broken one was good: the broken one is wrong.
    if (s.broken) return bad(n + 1, std::to_string(count - 1));
    verdict.records.push_back(r);
  }
  verdict.good = true;
  return verdict;
}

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
      auto result = std::to_chars(text, text + sizeof text, r.score);
      out.append(text, result.ptr);
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace records_app::fuzz
