#include "support/allocation_meter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define PW_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PW_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(PW_ADDRESS_SANITIZER)
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// GCC's runtime has the hook but GCC ships no header that declares it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif
#endif

namespace pw::test {
namespace {

std::atomic<size_t> allocated{0};

#if defined(PW_ADDRESS_SANITIZER)
// The sanitizer owns the allocator: its hooks see malloc and new alike.
void OnMalloc(const volatile void*, size_t size) {
  allocated.fetch_add(size, std::memory_order_relaxed);
}
void OnFree(const volatile void*) {}
[[maybe_unused]] const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
#endif

}  // namespace

size_t AllocatedBytes() {
  return allocated.load(std::memory_order_relaxed);
}

}  // namespace pw::test

#if !defined(PW_ADDRESS_SANITIZER)
// Without the sanitizer, the C++ heap is counted at operator new; the
// library's operator delete frees with free(), as these allocate with
// malloc().
namespace {
void* Counted(size_t size) {
  pw::test::allocated.fetch_add(size, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

void* operator new(size_t size) {
  if (void* p = Counted(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) {
  if (void* p = Counted(size)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return Counted(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return Counted(size);
}
#endif
