/*
 * Reads a time stamp in one pass from left to right. The small helpers share a position and move
 * it only when they succeed, and the parser gives up at the first piece that does not match. The
 * date becomes a count of days, the time of day is added as seconds, and a zone's offset is taken
 * off.
 */
#include "fit/iso_time.h"

#include <cstdint>

namespace lumora::fit {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Exactly `count` digits at `pos`, moved past.
std::optional<int> digits(std::string_view text, std::size_t& pos, std::size_t count) {
  if (pos + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!is_digit(text[pos + i])) return std::nullopt;
    value = value * 10 + (text[pos + i] - '0');
  }
  pos += count;
  return value;
}

// A mismatch leaves `pos` where it was, so a caller can also use this to try an optional
// character.
bool expect(std::string_view text, std::size_t& pos, char c) {
  if (pos < text.size() && text[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

bool leap(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days from 1970-01-01 to the date (proleptic Gregorian calendar).
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
  // The year is counted from March, which puts the leap day at its end: January and February
  // belong to the year before.
  y -= m <= 2;
  // Rounds down for negative years too: January of year 0 becomes y = -1, era -1, yoe 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Days since 1 March: 1 March gives 0, 1 April (153 + 2) / 5 = 31.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days. For 1970-01-01, era is 4 and doe 135080: 584388 + 135080 - 719468
  // = 0.
  return era * 146097 + doe - 719468;
}

}  // namespace

std::optional<double> parse_iso_time(std::string_view text) {
  std::size_t pos = 0;
  const auto year = digits(text, pos, 4);
  if (!year || !expect(text, pos, '-')) return std::nullopt;
  const auto month = digits(text, pos, 2);
  if (!month || !expect(text, pos, '-')) return std::nullopt;
  const auto day = digits(text, pos, 2);
  if (!day || *month < 1 || *month > 12) return std::nullopt;
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int days_in_month = kDays[*month - 1] + (*month == 2 && leap(*year) ? 1 : 0);
  if (*day < 1 || *day > days_in_month) return std::nullopt;
  double seconds = 0;
  if (pos < text.size() && (text[pos] == 'T' || text[pos] == ' ')) {
    ++pos;
    const auto hour = digits(text, pos, 2);
    if (!hour || !expect(text, pos, ':')) return std::nullopt;
    const auto minute = digits(text, pos, 2);
    if (!minute || *hour > 23 || *minute > 59) return std::nullopt;
    seconds = *hour * 3600.0 + *minute * 60.0;
    if (expect(text, pos, ':')) {
      const auto second = digits(text, pos, 2);
      if (!second || *second > 59) return std::nullopt;
      seconds += *second;
      if (expect(text, pos, '.')) {
        double scale = 0.1;
        const std::size_t first = pos;
        for (; pos < text.size() && is_digit(text[pos]); ++pos, scale /= 10) {
          seconds += (text[pos] - '0') * scale;
        }
        if (pos == first) return std::nullopt;
      }
    }
    // Nothing to shift: the seconds already count as UTC.
    if (expect(text, pos, 'Z')) {
    } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
      const int sign = text[pos++] == '+' ? 1 : -1;
      const auto zone_hours = digits(text, pos, 2);
      if (!zone_hours || *zone_hours > 23) return std::nullopt;
      int zone_minutes = 0;
      if (pos < text.size()) {
        // The colon is optional, so the result is ignored: +05:30 and +0530 read alike.
        expect(text, pos, ':');
        const auto m = digits(text, pos, 2);
        if (!m || *m > 59) return std::nullopt;
        zone_minutes = *m;
      }
      // A time ahead of UTC is earlier in UTC.
      seconds -= sign * (*zone_hours * 3600.0 + zone_minutes * 60.0);
    }
  }
  // Also refuses a zone straight after a date, as in 2026-01-01Z, since zones are read only after
  // a time.
  if (pos != text.size()) return std::nullopt;
  return static_cast<double>(days_from_civil(*year, *month, *day)) * 86400.0 + seconds;
}

}  // namespace lumora::fit
