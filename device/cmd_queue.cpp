#include "device/cmd_queue.h"

#include <cstdlib>
#include <new>

namespace zdev {

namespace {
constexpr std::size_t kCacheLine = 64;
}

BlockAllocator DefaultBlockAllocator() { return {&std::malloc, &std::free}; }

struct CmdQueue::Block {
  // Consumer line: the next slot to read and the consumer's copy of `tail`.
  alignas(kCacheLine) std::atomic<std::size_t> front{0};
  std::size_t local_tail = 0;
  // Producer line: the next slot to write and the producer's copy of `front`.
  alignas(kCacheLine) std::atomic<std::size_t> tail{0};
  std::size_t local_front = 0;
  // Shared, rarely written.
  alignas(kCacheLine) std::atomic<Block*> next{nullptr};
  McuCmd* slots = nullptr;
  std::size_t size_mask = 0;
  void* raw = nullptr;  // the block's own allocation
};

CmdQueue::Block* CmdQueue::MakeBlock(std::size_t slots) {
  // One allocation holds the header, aligned to a cache line, and then the slots.
  const std::size_t bytes = sizeof(Block) + kCacheLine - 1 + sizeof(McuCmd) * slots;
  void* raw = alloc_.allocate(bytes);
  if (!raw) return nullptr;
  auto addr = reinterpret_cast<std::uintptr_t>(raw);
  addr = (addr + kCacheLine - 1) & ~static_cast<std::uintptr_t>(kCacheLine - 1);
  Block* b = new (reinterpret_cast<void*>(addr)) Block();
  b->slots = reinterpret_cast<McuCmd*>(reinterpret_cast<char*>(b) + sizeof(Block));
  for (std::size_t i = 0; i < slots; ++i) new (&b->slots[i]) McuCmd();
  b->size_mask = slots - 1;
  b->raw = raw;
  return b;
}

void CmdQueue::ReleaseBlock(Block* b) {
  void* raw = b->raw;
  b->~Block();
  alloc_.release(raw);
}

CmdQueue::CmdQueue(std::size_t capacity, BlockAllocator alloc) : alloc_(alloc) {
  // The smallest power of two above the capacity.
  std::size_t c = capacity;
  c |= c >> 1;
  c |= c >> 2;
  c |= c >> 4;
  c |= c >> 8;
  c |= c >> 16;
  largest_block_size_ = c + 1;

  Block* first = nullptr;
  if (largest_block_size_ > kMaxBlockSlots * 2) {
    largest_block_size_ = kMaxBlockSlots;
    const std::size_t blocks = (capacity + kMaxBlockSlots * 2 - 3) / (kMaxBlockSlots - 1);
    Block* last = nullptr;
    for (std::size_t i = 0; i < blocks; ++i) {
      Block* b = MakeBlock(largest_block_size_);
      if (!b) {
        if (first) {
          last->next.store(first, std::memory_order_relaxed);
          for (Block* p = first;;) {
            Block* n = p->next.load(std::memory_order_relaxed);
            ReleaseBlock(p);
            if (n == first) break;
            p = n;
          }
        }
        throw std::bad_alloc();
      }
      if (!first) first = b;
      if (last) last->next.store(b, std::memory_order_relaxed);
      last = b;
    }
    last->next.store(first, std::memory_order_relaxed);
  } else {
    first = MakeBlock(largest_block_size_);
    if (!first) throw std::bad_alloc();
    first->next.store(first, std::memory_order_relaxed);
  }
  front_block_.store(first, std::memory_order_relaxed);
  tail_block_.store(first, std::memory_order_relaxed);
  // Published to the worker by the thread start, which orders these stores.
}

CmdQueue::~CmdQueue() {
  // Runs after the worker has been joined, which orders its last writes before this.
  // Whatever is still queued owns a payload that nobody else will free.
  McuCmd cmd;
  while (try_dequeue(cmd)) std::free(cmd.cmd_data);

  Block* first = front_block_.load(std::memory_order_relaxed);
  Block* b = first;
  do {
    Block* n = b->next.load(std::memory_order_relaxed);
    ReleaseBlock(b);
    b = n;
  } while (b != first);
}

bool CmdQueue::enqueue(const McuCmd& cmd) {
  Block* b = tail_block_.load(std::memory_order_relaxed);
  const std::size_t t = b->tail.load(std::memory_order_relaxed);
  const std::size_t t_next = (t + 1) & b->size_mask;

  if (t_next != b->local_front ||
      t_next != (b->local_front = b->front.load(std::memory_order_acquire))) {
    b->slots[t] = cmd;
    b->tail.store(t_next, std::memory_order_release);
    return true;
  }

  // The tail block is full. Move on to the next block if the consumer is done with it.
  Block* next = b->next.load(std::memory_order_relaxed);
  if (next != front_block_.load(std::memory_order_acquire)) {
    next->local_front = next->front.load(std::memory_order_acquire);
    const std::size_t nt = next->tail.load(std::memory_order_relaxed);
    next->slots[nt] = cmd;
    next->tail.store((nt + 1) & next->size_mask, std::memory_order_release);
    tail_block_.store(next, std::memory_order_release);
    return true;
  }

  // Every block is in use: add one after the tail block.
  const std::size_t size = largest_block_size_ < kMaxBlockSlots ? largest_block_size_ * 2 : largest_block_size_;
  Block* nb = MakeBlock(size);
  if (!nb) return false;
  largest_block_size_ = size;
  nb->slots[0] = cmd;
  nb->tail.store(1, std::memory_order_relaxed);
  nb->local_tail = 1;
  nb->next.store(next, std::memory_order_relaxed);
  b->next.store(nb, std::memory_order_release);
  tail_block_.store(nb, std::memory_order_release);
  return true;
}

bool CmdQueue::try_dequeue(McuCmd& out) {
  Block* f = front_block_.load(std::memory_order_relaxed);
  const std::size_t fi = f->front.load(std::memory_order_relaxed);

  if (fi != f->local_tail || fi != (f->local_tail = f->tail.load(std::memory_order_acquire))) {
    out = f->slots[fi];
    f->front.store((fi + 1) & f->size_mask, std::memory_order_release);
    return true;
  }

  if (f == tail_block_.load(std::memory_order_acquire)) return false;

  // The producer has moved on; the block may still have received records before it did.
  f->local_tail = f->tail.load(std::memory_order_acquire);
  if (fi != f->local_tail) {
    out = f->slots[fi];
    f->front.store((fi + 1) & f->size_mask, std::memory_order_release);
    return true;
  }

  Block* n = f->next.load(std::memory_order_acquire);
  n->local_tail = n->tail.load(std::memory_order_acquire);
  front_block_.store(n, std::memory_order_release);
  const std::size_t ni = n->front.load(std::memory_order_relaxed);
  out = n->slots[ni];
  n->front.store((ni + 1) & n->size_mask, std::memory_order_release);
  return true;
}

std::size_t CmdQueue::BlockCount() const {
  Block* first = front_block_.load(std::memory_order_acquire);
  std::size_t count = 0;
  Block* b = first;
  do {
    ++count;
    b = b->next.load(std::memory_order_acquire);
  } while (b != first);
  return count;
}

}  // namespace zdev
