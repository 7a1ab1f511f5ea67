// The ordered list of records that the messages call the database. Records
// stay in the order they were added; nothing sorts them. Numbers may repeat:
// every lookup takes the first record, in list order, with the number.

#ifndef RECORDS_APP_RECORDS_RECORD_LIST_H_
#define RECORDS_APP_RECORDS_RECORD_LIST_H_

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "records/student_record.h"
#include "system/huge_pages.h"

namespace records_app {

class record_list {
 public:
  // Records live in blocks that are never moved or resized, so a record
  // stays where it is while later records are appended, and no growth
  // copies the list. The first block holds kFirstBlock records and each
  // next one twice as many, up to kLargestBlock, which all later blocks
  // hold: a short list takes little memory, and a long one is almost
  // nothing but records.
  static constexpr std::size_t kFirstBlock = 16;
  // A block of one huge page (system/huge_pages.h): where the system gives
  // them, filling a long list takes one page fault for each block instead
  // of one for each ordinary page. What is left of the huge page past the
  // last whole record is unused; the last block's unused part costs a long
  // list little, and a list too short for any such block has none.
  static constexpr std::size_t kLargestBlock =
      kHugePageSize / sizeof(student_record);
  // The blocks before the first of kLargestBlock records.
  static constexpr std::size_t kGrowingBlocks = [] {
    std::size_t count = 0;
    while ((kFirstBlock << count) < kLargestBlock) ++count;
    return count;
  }();

  // The records that block `block` holds.
  static constexpr std::size_t block_capacity(std::size_t block) {
    return block < kGrowingBlocks ? kFirstBlock << block : kLargestBlock;
  }

  // Visits the records from first to last.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = student_record;
    using difference_type = std::ptrdiff_t;
    using pointer = const student_record*;
    using reference = const student_record&;

    const_iterator() = default;
    reference operator*() const {
      return list_->blocks_[block_].get()[offset_];
    }
    pointer operator->() const { return &**this; }
    const_iterator& operator++() {
      if (++offset_ == block_capacity(block_)) {
        ++block_;
        offset_ = 0;
      }
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const {
      return block_ == other.block_ && offset_ == other.offset_;
    }

   private:
    friend class record_list;
    const_iterator(const record_list* list,
                   std::pair<std::size_t, std::size_t> at)
        : list_(list), block_(at.first), offset_(at.second) {}

    const record_list* list_ = nullptr;
    std::size_t block_ = 0;
    std::size_t offset_ = 0;
  };

  record_list() = default;
  // Takes the records of `other`, which is left empty; the records this
  // list held before are released.
  record_list(record_list&& other) noexcept { *this = std::move(other); }
  record_list& operator=(record_list&& other) noexcept {
    blocks_ = std::move(other.blocks_);
    size_ = std::exchange(other.size_, 0);
    other.blocks_.clear();
    return *this;
  }

  bool list_is_empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }

  // Adds a record with every field zero at the end and gives it, to be
  // filled. Gives nullptr, with the list as it was, when no memory is left.
  // The record stays where it is while later records are appended.
  student_record* append_record();

  // Takes back the last record, as when a record being filled is abandoned.
  void remove_last();

  // The first record with `number`, or nullptr.
  student_record* find_record(std::int32_t number);

  // Removes the first record with `number`; the others keep their order.
  // False when there is none.
  bool remove_record(std::int32_t number);

  const_iterator begin() const { return {this, {0, 0}}; }
  const_iterator end() const { return {this, locate(size_)}; }
  // The record at `index` (at most size()), for a visit that starts there.
  const_iterator at(std::size_t index) const { return {this, locate(index)}; }

 private:
  // Frees a block the way it was allocated: a large one is huge pages, a
  // growing one comes from operator new.
  struct block_release {
    bool huge_pages = false;
    void operator()(student_record* block) const;
  };
  using block = std::unique_ptr<student_record, block_release>;

  // The block and the place in it of the record at `index`.
  static std::pair<std::size_t, std::size_t> locate(std::size_t index);

  // Frees the blocks past the one after the last record: one empty block
  // is kept, so that appending and removing at a block's edge does not
  // allocate each time.
  void release_spare_blocks();

  // Allocates the block after the last, of its size and kind, and gives
  // it; nullptr, with the list as it was, when no memory is left.
  student_record* add_block();

  std::vector<block> blocks_;
  std::size_t size_ = 0;
};

}  // namespace records_app

#endif  // RECORDS_APP_RECORDS_RECORD_LIST_H_
