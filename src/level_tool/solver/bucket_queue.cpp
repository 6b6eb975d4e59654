/*
 * Keeps the waiting items in nested vectors indexed by the two keys, which must therefore not be
 * negative. Push lowers the least keys at once; raising them is left to Settle, which LeastFirst
 * and Pop run before using them. bytes_ is adjusted wherever vectors grow or are released, so the
 * memory held is known without a walk over the buckets.
 */
#include "level_tool/solver/bucket_queue.h"

#include <algorithm>

namespace pw {

void BucketQueue::Push(int first, int second, uint32_t item) {
  if (first >= static_cast<int>(byFirst_.size())) {
    bytes_ += (first + 1 - byFirst_.size()) * sizeof(Bucket);
    byFirst_.resize(first + 1);
  }
  Bucket& bucket = byFirst_[first];
  if (second >= static_cast<int>(bucket.bySecond.size())) {
    bytes_ += (second + 1 - bucket.bySecond.size()) * sizeof(std::vector<uint32_t>);
    bucket.bySecond.resize(second + 1);
  }
  std::vector<uint32_t>& items = bucket.bySecond[second];
  const size_t capacity = items.capacity();
  items.push_back(item);
  bytes_ += (items.capacity() - capacity) * sizeof(uint32_t);
  bucket.holdsMemory = true;
  // An empty bucket takes the new key even when it is larger: after key 7 has run empty, pushing 9
  // moves leastSecond straight to 9.
  if (bucket.size++ == 0 || second < bucket.leastSecond) bucket.leastSecond = second;
  if (size_++ == 0 || first < leastFirst_) leastFirst_ = first;
}

// Gives back the room of a bucket that has run empty.
void BucketQueue::Release(Bucket& bucket) {
  for (std::vector<uint32_t>& items : bucket.bySecond) {
    bytes_ -= items.capacity() * sizeof(uint32_t);
    std::vector<uint32_t>().swap(items);
  }
  bucket.holdsMemory = false;
}

// Moves the least keys up to the first non-empty bucket, giving back the
// room of the empty buckets passed.
void BucketQueue::Settle() {
  // There is no end check: size_ must be above 0, so that a non-empty bucket lies at or above
  // leastFirst_. Pop tests this itself; callers of LeastFirst must.
  while (byFirst_[leastFirst_].size == 0) {
    if (byFirst_[leastFirst_].holdsMemory) Release(byFirst_[leastFirst_]);
    ++leastFirst_;
  }
  Bucket& bucket = byFirst_[leastFirst_];
  while (bucket.bySecond[bucket.leastSecond].empty()) ++bucket.leastSecond;
}

int BucketQueue::LeastFirst() {
  Settle();
  return leastFirst_;
}

bool BucketQueue::Pop(uint32_t& item, int& first) {
  if (size_ == 0) return false;
  Settle();
  Bucket& bucket = byFirst_[leastFirst_];
  std::vector<uint32_t>& items = bucket.bySecond[bucket.leastSecond];
  item = items.back();
  items.pop_back();
  first = leastFirst_;
  --bucket.size;
  --size_;
  return true;
}

}  // namespace pw
