/*
 * Turns the TOML of a dream study into a DreamSettings and later reproduces the study's text
 * without its budget. read_dream takes a study whose runs, polish, experiments and fitted
 * parameters are already filled in, checks the method's keys, then the sigmas, then the priors,
 * and stops at the first fault through reader.fail. The two readers above it rely on that call not
 * returning, since they use the checked pointers right after it. dream_sampling_text needs
 * read_dream to have run, because it works from the line numbers recorded there.
 */
#include "fit/dream_study.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

#include "fit/fit_error.h"

namespace lumora::fit {
namespace {

// The form of the node picks the model: a plain number is one fixed sigma and leaves kind at its
// default, a table with min or max is sampled, and any other table, an empty one too, is affine.
SigmaModel read_sigma(const StudyReader& reader, const toml::node& node, const std::string& what) {
  SigmaModel sigma;
  if (node.is_integer() || node.is_floating_point()) {
    sigma.value = reader.number(node, what);
    // Written as a negation so that NaN, for which every comparison is false, is refused along
    // with 0 and negative numbers. The range checks below follow the same pattern.
    if (!(sigma.value > 0)) {
      reader.fail(node, what + " must be greater than 0 (it is " + shown(sigma.value) + ")");
    }
    return sigma;
  }
  const toml::table* table = node.as_table();
  if (table == nullptr) {
    reader.fail(node, what + " must be a number, { min, max } or { absolute, relative }");
  }
  reader.check_keys(*table, what, {"min", "max", "absolute", "relative"});
  const toml::node* min = table->get("min");
  const toml::node* max = table->get("max");
  // Either key alone selects the sampled form, so { min = 0.1 } or { min, max, relative } is
  // refused here and does not slip through as an affine sigma.
  if (min != nullptr || max != nullptr) {
    if (min == nullptr || max == nullptr || table->size() != 2) {
      reader.fail(node, what + " that is sampled takes min and max, and nothing else");
    }
    sigma.kind = SigmaModel::Kind::sampled;
    sigma.min = reader.number(*min, what + ".min");
    sigma.max = reader.number(*max, what + ".max");
    // A min of 0 is refused because a sampled sigma moves on a log scale, where 0 has no place;
    // min equal to max would leave nothing to sample.
    if (!(sigma.min > 0 && sigma.min < sigma.max)) {
      reader.fail(node, what + " needs 0 < min < max (min " + shown(sigma.min) + ", max " +
                            shown(sigma.max) + ")");
    }
    return sigma;
  }
  sigma.kind = SigmaModel::Kind::affine;
  // A key left out keeps SigmaModel's default, and the check below then judges the pair as it
  // stands.
  if (const toml::node* a = table->get("absolute")) {
    sigma.absolute = reader.number(*a, what + ".absolute");
  }
  if (const toml::node* r = table->get("relative")) {
    sigma.relative = reader.number(*r, what + ".relative");
  }
  // sigma_i must be > 0 at every observation, one of 0 included.
  if (!(sigma.absolute > 0 && sigma.relative >= 0)) {
    reader.fail(node, what + " needs absolute > 0 and relative >= 0");
  }
  return sigma;
}

// The prior is given in the units of the parameter's scale, so on a log scale mean and sd are in
// log10. For a box from 0.001 to 10 the mean must lie in [-3, 1]; a prior centred on the value
// 0.01 has mean = -2.
NormalPrior read_prior(const StudyReader& reader, const FittedParameter& parameter,
                       const toml::node& node) {
  const std::string what = parameter.key + ".prior";
  const toml::table* table = node.as_table();
  if (table == nullptr) reader.fail(node, what + " must be { normal = [mean, sd] }");
  reader.check_keys(*table, what, {"normal"});
  const toml::node* normal = table->get("normal");
  const toml::array* pair = normal == nullptr ? nullptr : normal->as_array();
  if (pair == nullptr || pair->size() != 2) {
    reader.fail(node, what + " must be { normal = [mean, sd] }");
  }
  const NormalPrior prior{reader.number(*pair->get(0), what + " mean"),
                          reader.number(*pair->get(1), what + " sd")};
  if (!(prior.sd > 0)) reader.fail(*pair->get(1), what + ": sd must be greater than 0");
  const bool log = parameter.scale == Scale::log;
  const double lo = log ? std::log10(parameter.min) : parameter.min;
  const double hi = log ? std::log10(parameter.max) : parameter.max;
  // Both ends of the box are allowed as a mean; NaN is not.
  if (!(prior.mean >= lo && prior.mean <= hi)) {
    reader.fail(node, what + ": its mean " + shown(prior.mean) +
                          (log ? " (in log10 units) lies outside the box [" + shown(lo) + ", " +
                                     shown(hi) + "] of log10 " + parameter.key
                               : " lies outside the box [" + shown(lo) + ", " + shown(hi) + "]"));
  }
  return prior;
}

// A line with one key of the budget and its number, maybe a comment: the key
// at its start and a single '=' (an inline table has more keys, so more).
bool only_budget(const std::string& line) {
  // For "  runs = 4000  # more" start is 2, the name matches there, and the next character that is
  // not blank is the '=' itself. For "runs_x = 1" it is '_', so the key is refused.
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  bool key = false;
  for (std::string_view name : {"runs", "burn_in", "predictive_runs"}) {
    // A line without '=' can pass this test, as both searches then return npos; the count of '='
    // below turns it down.
    key = key || (line.compare(start, name.size(), name) == 0 &&
                  line.find_first_not_of(" \t", start + name.size()) == line.find('=', start));
  }
  // The comment is cut off first, so an '=' or a comma inside it does not keep the line from
  // counting as budget.
  const std::size_t comment = line.find('#');
  const std::string text = line.substr(0, comment);
  return key && std::count(text.begin(), text.end(), '=') == 1 &&
         text.find_first_of("{}[],\"") == std::string::npos;
}

}  // namespace

// Expects method to be non-null, and root to hold the experiment array and the parameters table,
// which are used without a check.
void read_dream(const StudyReader& reader, const toml::table* method, const toml::table& root,
                Study& study) {
  auto settings = std::make_shared<DreamSettings>();
  // Records the 1-based line of the value, which in TOML is also the line of its key;
  // dream_sampling_text counts from 1 to match.
  auto budget = [&](const toml::node& node) {
    settings->budget_lines.push_back(static_cast<int>(node.source().begin.line));
  };
  // Just the line is noted here; the number itself is already in study.runs.
  if (const toml::node* runs = method->get("runs")) budget(*runs);
  if (const toml::node* chains = method->get("chains")) {
    settings->chains = static_cast<int>(reader.whole(*chains, "method.chains", 3, 100000));
  }
  if (const toml::node* burn_in = method->get("burn_in")) {
    settings->burn_in = reader.number(*burn_in, "method.burn_in");
    // A burn_in of 1 would discard the whole chain and leave no state to analyse, hence the open
    // upper end.
    if (!(settings->burn_in >= 0 && settings->burn_in < 1)) {
      reader.fail(*burn_in,
                  "method.burn_in must be in [0, 1) (it is " + shown(settings->burn_in) + ")");
    }
    budget(*burn_in);
  }
  if (const toml::node* predictive = method->get("predictive_runs")) {
    settings->predictive_runs =
        static_cast<int>(reader.whole(*predictive, "method.predictive_runs", 0, 100000));
    budget(*predictive);
  }
  if (study.polish != Polish::none) {
    reader.fail(*method->get("polish"),
                "method.polish does not apply to dream: its chains sample the posterior");
  }
  // With the default of 8 chains at least 32 runs are needed, 4 steps per chain with its start
  // included; a burn_in of 0.5 then leaves 2 of them.
  const std::size_t least = 4 * static_cast<std::size_t>(settings->chains);
  if (static_cast<std::size_t>(study.runs) < least) {
    const toml::node* runs = method->get("runs");
    reader.fail(runs ? *runs : static_cast<const toml::node&>(*method),
                "method.runs must be at least 4 times the chains for dream (" +
                    std::to_string(least) + "): each chain needs steps to keep");
  }

  // Read once, before the experiments, so a faulty sigma in [likelihood] is reported even when
  // every experiment sets its own.
  std::optional<SigmaModel> common;
  if (const toml::node* node = root.get("likelihood")) {
    const toml::table* likelihood = node->as_table();
    if (likelihood == nullptr) reader.fail(*node, "[likelihood] must be a table");
    reader.check_keys(*likelihood, "[likelihood]", {"model", "sigma"});
    if (const toml::node* model = likelihood->get("model")) {
      const std::string name = reader.text(*model, "likelihood.model");
      if (name != "gaussian") {
        reader.fail(*model, "likelihood.model \"" + name + "\" is not one of gaussian");
      }
    }
    if (const toml::node* sigma = likelihood->get("sigma")) {
      common = read_sigma(reader, *sigma, "likelihood.sigma");
    }
  }
  // Entry e of the TOML array must describe study.experiments[e]: the two are walked with one
  // index.
  const toml::array& experiments = *root["experiment"].as_array();
  for (std::size_t e = 0; e < study.experiments.size(); ++e) {
    const ExperimentPlan& plan = study.experiments[e];
    // An experiment's own sigma wins over the common one. Each pass adds exactly one entry or
    // fails, which keeps settings->sigma[e] in step with experiment e.
    if (const toml::node* sigma = experiments[e].as_table()->get("sigma")) {
      settings->sigma.push_back(read_sigma(reader, *sigma, "sigma"));
    } else if (common) {
      settings->sigma.push_back(*common);
    } else {
      reader.fail(experiments[e],
                  "dream needs a sigma for this experiment: set sigma in "
                  "[likelihood] or in the [[experiment]]");
    }
    if (plan.weight != 1.0) {
      settings->warnings.push_back(plan.where +
                                   ": weight does not apply in a likelihood, where every "
                                   "experiment counts whole: it is left out");
    }
  }
  const toml::table& parameters = *root["parameters"].as_table();
  // A parameter without a prior still adds an empty entry, so priors[i] belongs to fitted[i].
  for (const FittedParameter& p : study.fitted) {
    const toml::table* table = parameters[p.key].as_table();
    const toml::node* prior = table == nullptr ? nullptr : table->get("prior");
    settings->priors.push_back(prior ? std::optional(read_prior(reader, p, *prior)) : std::nullopt);
  }
  // Handed over last, so a study that fails a check keeps the settings it had.
  study.settings = std::move(settings);
}

// Changing "runs = 4000" to "runs = 8000" leaves the result unchanged, since both become an empty
// line. Blanked lines keep their newline, so the others stay at their line numbers, and a last
// line without a newline gets one.
std::string dream_sampling_text(const Study& study) {
  const auto* settings = settings_of<DreamSettings>(study);
  std::istringstream in(study.text);
  std::string out, line;
  for (int number = 1; std::getline(in, line); ++number) {
    bool budget = false;
    for (int b : settings->budget_lines) budget = budget || b == number;
    // Both tests are needed: the recorded number keeps a runs key of some other table in the text,
    // and only_budget keeps a line that also holds other settings.
    out += budget && only_budget(line) ? std::string() : line;
    out += "\n";
  }
  return out;
}

}  // namespace lumora::fit
