// sceua's runs: its first population on every thread, then each shuffle with
// its complexes side by side, each on a thread of its own for the whole
// shuffle instead of in step with the others.
#pragma once

#include <cstddef>

#include "fit/method.h"
#include "fit/sceua.h"

namespace lumora::fit {

// Runs `search` through the session until it ends; returns the run ids used.
// Within a shuffle no complex reads another's points, so each complex makes
// its runs in a copy of the search told only its own objectives, and the
// search then replays the shuffle batch by batch, numbering each run as it
// proposes it: the runs, their ids and the path are those of one batch of
// steps at a time, without every step waiting for its slowest complex. A
// shuffle the store already began, and a study on one thread, run one batch
// at a time.
std::size_t drive_sceua_search(RunSession& session, const Problem& problem, Sceua& search,
                               std::size_t complexes);

}  // namespace lumora::fit
