// ISO 8601 time stamps, as tables of observations and studies give them.
#pragma once

#include <optional>
#include <string_view>

namespace lumora::fit {

// Seconds since 1970-01-01T00:00:00Z of a time stamp: a date YYYY-MM-DD,
// optionally followed by T (or one blank) and hh:mm, hh:mm:ss or hh:mm:ss.fff,
// and a zone Z, +hh:mm, -hh:mm, +hhmm or +hh. A time without a zone is taken
// as UTC. Nothing when the text is no such time stamp or names no real date
// or time (2026-02-30, 25:00).
std::optional<double> parse_iso_time(std::string_view text);

}  // namespace lumora::fit
