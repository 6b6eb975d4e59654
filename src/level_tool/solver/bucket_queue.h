#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pw {

// The positions waiting in a best-first search, ordered by two small
// whole-number keys: the least first key first, among those the least
// second key, and among equals the one put in last.
class BucketQueue {
 public:
  void Push(int first, int second, uint32_t item);
  // The next item; false when the queue is empty.
  bool Pop(uint32_t& item, int& first);
  // The least first key waiting; only when not empty.
  int LeastFirst();
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  // Memory held, counting the room vectors keep for growing.
  size_t Bytes() const { return bytes_; }

 private:
  struct Bucket {
    std::vector<std::vector<uint32_t>> bySecond;
    size_t size = 0;
    int leastSecond = 0;
    bool holdsMemory = false;
  };
  void Settle();
  void Release(Bucket& bucket);

  std::vector<Bucket> byFirst_;
  size_t size_ = 0;
  size_t bytes_ = 0;
  int leastFirst_ = 0;
};

}  // namespace pw
