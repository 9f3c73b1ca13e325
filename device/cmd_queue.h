// The command queue between the threads that queue device commands and the command
// worker: a lock-free single-producer, single-consumer queue made of a ring of blocks.
//
// Each block is a power-of-two array of slots that keeps one slot free. The consumer's
// index and the producer's index live on separate cache lines, and each side keeps a
// private copy of the other side's index that it refreshes only when its copy says
// "empty" or "full". When the tail block is full the producer moves on to the next block
// of the ring if the consumer has already emptied it, and allocates a new block only when
// every block is in use; in the steady state nothing is allocated.
//
// Only one thread may enqueue at a time (callers serialise producers with a lock) and only
// one thread may dequeue.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace zdev {

// One queued command. The record owns cmd_data (malloc'd) from the moment it is queued.
struct McuCmd {
  std::uint8_t mcmd = 0;
  std::uint8_t subcmd = 0;
  std::uint8_t optype = 0;
  std::uint8_t* cmd_data = nullptr;
  std::uint8_t len = 0;
};

// Where blocks come from; tests count and fail allocations through it.
struct BlockAllocator {
  void* (*allocate)(std::size_t bytes);
  void (*release)(void* p);
};
BlockAllocator DefaultBlockAllocator();

class CmdQueue {
 public:
  static constexpr std::size_t kMaxBlockSlots = 512;

  // Builds the blocks for `capacity` records. Throws std::bad_alloc when a block cannot
  // be allocated.
  explicit CmdQueue(std::size_t capacity, BlockAllocator alloc = DefaultBlockAllocator());
  // Frees the payloads of the records still queued, then every block.
  ~CmdQueue();
  CmdQueue(const CmdQueue&) = delete;
  CmdQueue& operator=(const CmdQueue&) = delete;

  // Producer side. False only when a new block was needed and could not be allocated.
  bool enqueue(const McuCmd& cmd);
  // Consumer side. False when the queue is empty.
  bool try_dequeue(McuCmd& out);

  // Introspection for tests: blocks in the ring and the size the next new block gets.
  std::size_t BlockCount() const;
  std::size_t LargestBlockSize() const { return largest_block_size_; }

 private:
  struct Block;
  Block* MakeBlock(std::size_t slots);
  void ReleaseBlock(Block* b);

  // The consumer's block and the producer's block, each on its own line.
  alignas(64) std::atomic<Block*> front_block_{nullptr};
  alignas(64) std::atomic<Block*> tail_block_{nullptr};
  std::size_t largest_block_size_ = 0;
  BlockAllocator alloc_;
};

}  // namespace zdev
