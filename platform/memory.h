// Work-buffer allocation: the one chokepoint for large work arrays.
//
// Allocation reports failure (a null pointer) instead of aborting, so that a
// computation can show its "Insufficient memory" message and return a code.
// A test hook replaces the total physical memory and makes allocations fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace plat {

// Total physical memory of the machine in bytes (64-bit); replaced by the hook.
uint64_t totalmemory();

// Allocates bytes of uninitialised work memory; nullptr on failure.
void* workalloc(size_t bytes);
// Allocates bytes of zeroed work memory; nullptr on failure.
void* workcalloc(size_t bytes);
void workfree(void* p);

// Test hooks. settotalmemory(0) restores the real value. failallocsafter(n)
// lets the next n allocations succeed and makes every later one fail until
// failallocsafter(-1) is called.
void settotalmemory(uint64_t bytes);
void failallocsafter(long n);
// failonealloc(n) makes only the allocation n calls from now (0: the next one)
// fail; failonealloc(-1) cancels it.
void failonealloc(long n);
// failallocrun(n, count): the count allocations from n calls from now fail.
void failallocrun(long n, long count);
// Number of workalloc/workcalloc calls since start (for tests of failure paths).
long workalloccount();
// Bytes held by live work buffers now, and the most held at once since the
// last resetworkpeak() (which sets the peak to the bytes held now). Tests use
// them to check how much a computation commits at one time.
uint64_t workbyteslive();
uint64_t workbytespeak();
void resetworkpeak();

// A scoped work buffer of n elements of T (trivially constructible types only).
// ok() tells whether the allocation succeeded; the memory is freed by scope.
template <class T>
class WorkBuffer {
 public:
  WorkBuffer() = default;
  explicit WorkBuffer(size_t n, bool zeroed = false) { allocate(n, zeroed); }
  ~WorkBuffer() { workfree(p_); }
  WorkBuffer(const WorkBuffer&) = delete;
  WorkBuffer& operator=(const WorkBuffer&) = delete;
  WorkBuffer(WorkBuffer&& o) noexcept
      : p_(std::exchange(o.p_, nullptr)), n_(std::exchange(o.n_, 0)), failed_(std::exchange(o.failed_, false)) {}
  WorkBuffer& operator=(WorkBuffer&& o) noexcept {
    if (this != &o) {
      workfree(p_);
      p_ = std::exchange(o.p_, nullptr);
      n_ = std::exchange(o.n_, 0);
      failed_ = std::exchange(o.failed_, false);
    }
    return *this;
  }
  // Replaces the contents with a fresh buffer of n elements; false on failure
  // (the buffer is then empty).
  bool allocate(size_t n, bool zeroed = false) {
    workfree(p_);
    p_ = nullptr;
    n_ = 0;
    failed_ = false;
    if (n == 0) return true;
    failed_ = true;
    if (n > SIZE_MAX / sizeof(T)) return false;
    void* q = zeroed ? workcalloc(n * sizeof(T)) : workalloc(n * sizeof(T));
    if (!q) return false;
    failed_ = false;
    p_ = static_cast<T*>(q);
    n_ = n;
    return true;
  }
  void reset() { workfree(p_); p_ = nullptr; n_ = 0; failed_ = false; }
  // False after an allocation that failed.
  bool ok() const { return !failed_; }
  T* data() { return p_; }
  const T* data() const { return p_; }
  size_t size() const { return n_; }
  T& operator[](size_t i) { return p_[i]; }
  const T& operator[](size_t i) const { return p_[i]; }

 private:
  T* p_ = nullptr;
  size_t n_ = 0;
  bool failed_ = false;
};

}  // namespace plat
