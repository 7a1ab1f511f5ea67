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
constexpr std::array<std::u8string_view, 8> kUtf8Labels = {
    u8"学号",     u8"姓名", u8"年龄",     u8"性别",
    u8"出生年月", u8"住址", u8"电话号码", u8"成绩"};
constexpr std::string_view kMark = "\xEF\xBB\xBF";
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

// Field `index`'s value, turned into GBK in a UTF-8 file: the cause of
// the first check it fails, or none when it is good and stored into `r`.
std::optional<std::string> judge_field(int index, std::string value, bool utf8,
                                       model_record& r, std::size_t& count) {
  if (utf8) {
    std::optional<std::u32string> cps = code_points(value);
    if (!cps) return "not utf-8";
    std::string gbk;
    for (char32_t cp : *cps) {
      if (cp < 0x80) {
        gbk += static_cast<char>(cp);
        continue;
      }
      std::uint16_t code = gbk_code(cp);
      if (code == 0) return "not in gbk";
      if (code > 0xFF) gbk += static_cast<char>(code >> 8);
      gbk += static_cast<char>(code & 0xFF);
    }
    value = gbk;
  }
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
      if (value.find('\0') != std::string::npos) return "zero byte";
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

// The header's fields: the eight labels, all in GBK or all in UTF-8, then
// nothing but empty fields.
bool labels_are(const std::vector<std::string>& fields, bool utf8) {
  if (fields.size() < 8) return false;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::string_view label;
    if (i < 8 && utf8) {
      label = {reinterpret_cast<const char*>(kUtf8Labels[i].data()),
               kUtf8Labels[i].size()};
    } else if (i < 8) {
      label = kGbkLabels[i];
    }
    if (fields[i] != label) return false;
  }
  return true;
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
  bool mark = bytes.starts_with(kMark);
  if (mark) bytes.remove_prefix(kMark.size());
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
  if (lines.empty()) return bad(1, "header", "header");
  split_line header = split(lines[0]);
  bool gbk_labels = !header.broken && labels_are(header.fields, false);
  bool utf8_labels = !header.broken && labels_are(header.fields, true);
  if (mark ? !utf8_labels : !gbk_labels && !utf8_labels) {
    return bad(1, "header", "header");
  }
  bool utf8 = mark || !gbk_labels;
  file_verdict verdict;
  verdict.utf8 = utf8;
  auto fault = [utf8](file_verdict v) {
    v.utf8 = utf8;
    return v;
  };
  for (std::size_t n = 1; n < lines.size(); ++n) {
    split_line s = split(lines[n]);
    std::vector<std::string>& fields = s.fields;
    bool blank = true;
    for (const std::string& f : fields) blank = blank && f.empty();
    if (!s.broken && blank) continue;
    model_record r;
    if (s.broken) {
      std::size_t broken = fields.size() - 1;
      if (broken >= 8) return fault(bad(n + 1, "count", "quoting"));
      fields.pop_back();
    } else {
      while (fields.size() > 8 && fields.back().empty()) fields.pop_back();
      if (fields.size() != 8) {
        return fault(bad(n + 1, "count", "count", fields.size()));
      }
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
      std::size_t count = 0;
      auto why = judge_field(static_cast<int>(i), fields[i], utf8, r, count);
      if (why) {
        return fault(bad(n + 1, std::to_string(i), *why, count,
                         count == 0 ? 0 : kTextLimit[i]));
      }
    }
    // Every field up to the broken one was good: the broken one is wrong.
    if (s.broken) {
      return fault(bad(n + 1, std::to_string(fields.size()), "quoting"));
    }
    verdict.records.push_back(r);
  }
  verdict.good = true;
  return verdict;
}

std::optional<std::string> gbk_to_utf8(std::string_view gbk, bool keep) {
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
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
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
