// The configuration reader of the Basic Model Interface on arbitrary bytes,
// and the case of a run it describes.
//
// Checked besides the sanitizers: a configuration read names an input file or
// describes a run, never both nor neither; a described run's steps and length
// are those its checks promise; its case, when the reader of the first line
// takes it, has end_time / time_step data lines of time_step seconds; every
// failure is an Error whose message names the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bmi/bmi_config.h"
#include "lumora/lumora.h"
#include "require.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  lumora::BmiConfig config;
  try {
    config = lumora::parse_bmi_config(text, "fuzz.toml", "/folder");
  } catch (const lumora::Error& error) {
    require(std::string_view(error.what()).substr(0, 9) == "fuzz.toml");
    return 0;
  }
  require(config.input.empty() == config.first.has_value());
  if (!config.first) return 0;
  const lumora::BmiFirstLine& first = *config.first;
  const std::int32_t step = first.time_step;
  require(step >= 1 && (step <= 60 || step % 60 == 0));
  require(first.end_time > 0 && first.end_time % step == 0);
  require(first.concentrations.size() <= 21);
  const std::int32_t lines = first.end_time / step;
  require(lines <= lumora::kMaxCoupledLines);
  if (lines > 10000) return 0;  // the memory of a long run is not what is tested here
  try {
    const lumora::Case made = lumora::bmi_case(config, "fuzz.toml");
    const std::size_t count =
        made.hydrodynamic() ? made.hydro_lines().size() : made.stress_lines().size();
    require(count == static_cast<std::size_t>(lines));
    require((made.hydrodynamic() ? made.hydro_lines()[0].dt : made.stress_lines()[0].dt) == step);
  } catch (const lumora::Error&) {
    // The first line's own checks refused it, with the program's message.
  }
  return 0;
}
