// qel_array.h - the one array template of the model.
//
// Arrays keep the model's own indexing: 1-based by default (or any lower bound
// given at allocation), with the first index running fastest in memory, so that
// a coefficient array acoef(k, i) holds the face coefficients k of cell i next
// to each other. Arrays are allocated once, at initialisation, from the grid
// counts and the counts read from the cards; nothing allocates in the time loop.
// Bounds are checked in debug builds only.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <vector>

namespace qel {

#ifdef NDEBUG
#define QEL_ARRAY_CHECK(cond) ((void)0)
#else
#define QEL_ARRAY_CHECK(cond) assert(cond)
#endif

// One-dimensional array a(lo:hi).
template <class T>
class Array1 {
 public:
  Array1() = default;
  explicit Array1(int n) { allocate(n); }
  Array1(int lo, int hi) { allocate(lo, hi); }

  void allocate(int n) { allocate(1, n); }
  void allocate(int lo, int hi) {
    lo_ = lo;
    hi_ = hi;
    data_.assign(static_cast<std::size_t>(std::max(0, hi - lo + 1)), T{});
    allocated_ = true;
  }
  void deallocate() { data_.clear(); data_.shrink_to_fit(); allocated_ = false; lo_ = 1; hi_ = 0; }

  // Growth by one record keeps the existing records (record lists grow this way).
  void resize_keep(int n) {
    data_.resize(static_cast<std::size_t>(std::max(0, n - lo_ + 1)));
    hi_ = lo_ + n - 1;
    allocated_ = true;
  }

  bool allocated() const { return allocated_; }
  int lbound() const { return lo_; }
  int ubound() const { return hi_; }
  int size() const { return hi_ - lo_ + 1; }
  bool empty() const { return data_.empty(); }

  T& operator()(int i) {
    QEL_ARRAY_CHECK(i >= lo_ && i <= hi_);
    return data_[static_cast<std::size_t>(i - lo_)];
  }
  const T& operator()(int i) const {
    QEL_ARRAY_CHECK(i >= lo_ && i <= hi_);
    return data_[static_cast<std::size_t>(i - lo_)];
  }

  void fill(const T& value) { std::fill(data_.begin(), data_.end(), value); }
  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }
  auto begin() { return data_.begin(); }
  auto end() { return data_.end(); }
  auto begin() const { return data_.begin(); }
  auto end() const { return data_.end(); }
  std::vector<T>& storage() { return data_; }
  const std::vector<T>& storage() const { return data_; }

 private:
  std::vector<T> data_;
  int lo_ = 1;
  int hi_ = 0;
  bool allocated_ = false;
};

// Two-dimensional array a(lo1:hi1, lo2:hi2), first index fastest.
template <class T>
class Array2 {
 public:
  Array2() = default;
  Array2(int n1, int n2) { allocate(n1, n2); }

  void allocate(int n1, int n2) { allocate(1, n1, 1, n2); }
  void allocate(int lo1, int hi1, int lo2, int hi2) {
    lo1_ = lo1; hi1_ = hi1; lo2_ = lo2; hi2_ = hi2;
    n1_ = std::max(0, hi1 - lo1 + 1);
    const int n2 = std::max(0, hi2 - lo2 + 1);
    data_.assign(static_cast<std::size_t>(n1_) * static_cast<std::size_t>(n2), T{});
    allocated_ = true;
  }
  void deallocate() { data_.clear(); data_.shrink_to_fit(); allocated_ = false; lo1_ = lo2_ = 1; hi1_ = hi2_ = 0; n1_ = 0; }

  // Growth of the second (slowest) extent keeps the existing columns.
  void resize_keep(int n2) {
    data_.resize(static_cast<std::size_t>(n1_) * static_cast<std::size_t>(std::max(0, n2 - lo2_ + 1)));
    hi2_ = lo2_ + n2 - 1;
    allocated_ = true;
  }

  bool allocated() const { return allocated_; }
  int lbound(int dim) const { return dim == 1 ? lo1_ : lo2_; }
  int ubound(int dim) const { return dim == 1 ? hi1_ : hi2_; }
  int size(int dim) const { return dim == 1 ? hi1_ - lo1_ + 1 : hi2_ - lo2_ + 1; }
  std::size_t size() const { return data_.size(); }

  T& operator()(int i, int j) {
    QEL_ARRAY_CHECK(i >= lo1_ && i <= hi1_ && j >= lo2_ && j <= hi2_);
    return data_[offset(i, j)];
  }
  const T& operator()(int i, int j) const {
    QEL_ARRAY_CHECK(i >= lo1_ && i <= hi1_ && j >= lo2_ && j <= hi2_);
    return data_[offset(i, j)];
  }

  // Pointer to the contiguous column a(lo1:hi1, j).
  T* column(int j) { return data_.data() + offset(lo1_, j); }
  const T* column(int j) const { return data_.data() + offset(lo1_, j); }

  void fill(const T& value) { std::fill(data_.begin(), data_.end(), value); }
  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }
  std::vector<T>& storage() { return data_; }
  const std::vector<T>& storage() const { return data_; }

 private:
  std::size_t offset(int i, int j) const {
    return static_cast<std::size_t>(i - lo1_) +
           static_cast<std::size_t>(n1_) * static_cast<std::size_t>(j - lo2_);
  }
  std::vector<T> data_;
  int lo1_ = 1, hi1_ = 0, lo2_ = 1, hi2_ = 0, n1_ = 0;
  bool allocated_ = false;
};

// Three-dimensional array a(lo1:hi1, lo2:hi2, lo3:hi3), first index fastest.
template <class T>
class Array3 {
 public:
  Array3() = default;
  Array3(int n1, int n2, int n3) { allocate(n1, n2, n3); }

  void allocate(int n1, int n2, int n3) { allocate(1, n1, 1, n2, 1, n3); }
  void allocate(int lo1, int hi1, int lo2, int hi2, int lo3, int hi3) {
    lo_[0] = lo1; lo_[1] = lo2; lo_[2] = lo3;
    hi_[0] = hi1; hi_[1] = hi2; hi_[2] = hi3;
    n1_ = std::max(0, hi1 - lo1 + 1);
    n2_ = std::max(0, hi2 - lo2 + 1);
    const int n3 = std::max(0, hi3 - lo3 + 1);
    data_.assign(static_cast<std::size_t>(n1_) * static_cast<std::size_t>(n2_) * static_cast<std::size_t>(n3), T{});
    allocated_ = true;
  }
  void deallocate() { data_.clear(); data_.shrink_to_fit(); allocated_ = false; }

  bool allocated() const { return allocated_; }
  int lbound(int dim) const { return lo_[dim - 1]; }
  int ubound(int dim) const { return hi_[dim - 1]; }
  int size(int dim) const { return hi_[dim - 1] - lo_[dim - 1] + 1; }
  std::size_t size() const { return data_.size(); }

  T& operator()(int i, int j, int k) {
    QEL_ARRAY_CHECK(in_bounds(i, j, k));
    return data_[offset(i, j, k)];
  }
  const T& operator()(int i, int j, int k) const {
    QEL_ARRAY_CHECK(in_bounds(i, j, k));
    return data_[offset(i, j, k)];
  }

  void fill(const T& value) { std::fill(data_.begin(), data_.end(), value); }
  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }

 private:
  bool in_bounds(int i, int j, int k) const {
    return i >= lo_[0] && i <= hi_[0] && j >= lo_[1] && j <= hi_[1] && k >= lo_[2] && k <= hi_[2];
  }
  std::size_t offset(int i, int j, int k) const {
    return static_cast<std::size_t>(i - lo_[0]) +
           static_cast<std::size_t>(n1_) *
               (static_cast<std::size_t>(j - lo_[1]) + static_cast<std::size_t>(n2_) * static_cast<std::size_t>(k - lo_[2]));
  }
  std::vector<T> data_;
  int lo_[3] = {1, 1, 1}, hi_[3] = {0, 0, 0};
  int n1_ = 0, n2_ = 0;
  bool allocated_ = false;
};

}  // namespace qel
