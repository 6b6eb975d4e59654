#pragma once

// The heap bytes a process allocates, counted without a clock: the work of
// code that must stay in proportion to its input (a parser that copies what
// it gathered at every line allocates the square of its input) is measured
// the same on every machine. A program that uses it counts every
// allocation of every thread from its start.

#include <cstddef>

namespace pw::test {

// Bytes allocated on the heap so far, frees not subtracted.
size_t AllocatedBytes();

// The bytes a piece of code allocates while it runs.
template <typename Work>
size_t BytesAllocatedBy(Work&& work) {
  const size_t before = AllocatedBytes();
  work();
  return AllocatedBytes() - before;
}

}  // namespace pw::test
