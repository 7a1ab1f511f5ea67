#include "records/record_list.h"

#include <algorithm>
#include <new>
#include <type_traits>

namespace records_app {

// Records are made in place in raw blocks and never destroyed one by one.
static_assert(std::is_trivially_destructible_v<student_record>);
static_assert(std::is_trivially_copyable_v<student_record>);

void record_list::block_release::operator()(student_record* block) const {
  if (huge_pages) {
    unmap_block(block, kHugePageSize);
  } else {
    ::operator delete(block);
  }
}

std::pair<std::size_t, std::size_t> record_list::locate(std::size_t index) {
  // Most records of a long list stand past the growing blocks: found at
  // once, as every append asks for the place of the next record.
  constexpr std::size_t kGrowingRecords = [] {
    std::size_t count = 0;
    for (std::size_t block = 0; block < kGrowingBlocks; ++block) {
      count += block_capacity(block);
    }
    return count;
  }();
  if (index >= kGrowingRecords) {
    index -= kGrowingRecords;
    return {kGrowingBlocks + index / kLargestBlock, index % kLargestBlock};
  }
  for (std::size_t block = 0; block < kGrowingBlocks; ++block) {
    if (index < block_capacity(block)) return {block, index};
    index -= block_capacity(block);
  }
  return {kGrowingBlocks + index / kLargestBlock, index % kLargestBlock};
}

student_record* record_list::append_record() {
  // The block comes before any change, so that a failure leaves the list
  // as it was.
  auto [block_index, offset] = locate(size_);
  if (block_index == blocks_.size() && add_block() == nullptr) return nullptr;
  ++size_;
  return ::new (blocks_[block_index].get() + offset) student_record();
}

student_record* record_list::add_block() {
  try {
    blocks_.reserve(blocks_.size() + 1);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  std::size_t index = blocks_.size();
  bool huge_pages = index >= kGrowingBlocks;
  void* memory =
      huge_pages
          ? map_block(kHugePageSize)
          : ::operator new(block_capacity(index) * sizeof(student_record),
                           std::nothrow);
  if (memory == nullptr) return nullptr;
  blocks_.emplace_back(static_cast<student_record*>(memory),
                       block_release{huge_pages});
  return blocks_.back().get();
}

void record_list::remove_last() {
  --size_;
  release_spare_blocks();
}

student_record* record_list::find_record(std::int32_t number) {
  std::size_t left = size_;
  for (std::size_t b = 0; left > 0; ++b) {
    std::size_t count = std::min(left, block_capacity(b));
    student_record* records = blocks_[b].get();
    for (std::size_t i = 0; i < count; ++i) {
      if (records[i].number == number) return records + i;
    }
    left -= count;
  }
  return nullptr;
}

bool record_list::remove_record(std::int32_t number) {
  std::size_t index = 0;
  for (const student_record& r : *this) {
    if (r.number == number) break;
    ++index;
  }
  if (index == size_) return false;
  // Every later record moves up one place.
  auto [b, offset] = locate(index);
  student_record* hole = blocks_[b].get() + offset;
  for (++index; index < size_; ++index) {
    if (++offset == block_capacity(b)) {
      ++b;
      offset = 0;
    }
    student_record* next = blocks_[b].get() + offset;
    *hole = *next;
    hole = next;
  }
  --size_;
  release_spare_blocks();
  return true;
}

void record_list::release_spare_blocks() {
  std::size_t needed = size_ == 0 ? 0 : locate(size_ - 1).first + 1;
  while (blocks_.size() > needed + 1) blocks_.pop_back();
}

}  // namespace records_app
