#pragma once

#include <cstddef>
#include <functional>

namespace lullwick {

// How many pieces of work a long job is worth cutting into here: the CPUs this process
// may run on, at most `most`, at least one.
unsigned sideBySideWidth(unsigned most);

// Runs task(0) … task(count - 1) side by side, task(0) on the calling thread and each
// other on a thread of its own, and returns when all are done. A task that throws does
// not stop the others; the first failure (by task number) is thrown again here.
void runSideBySide(std::size_t count, const std::function<void(std::size_t)>& task);

}  // namespace lullwick
