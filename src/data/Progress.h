#pragma once

#include <functional>

namespace tovarin::data {

// How far a long piece of work has come: `done` of `total` steps. The work
// calls it as it goes; a window shows it (ui::BusyWork), a tool may ignore it.
using Progress = std::function<void(int done, int total)>;

} // namespace tovarin::data
