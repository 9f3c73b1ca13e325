// The block ring of the command queue: how many blocks are made and when, reuse of
// emptied blocks, allocation failure, and a two-thread run that checks order and count.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include "device/cmd_queue.h"

using zdev::BlockAllocator;
using zdev::CmdQueue;
using zdev::McuCmd;

namespace {

// Counts successful allocations; a refused one leaves it unchanged.
std::atomic<int> g_allocations{0};
std::atomic<int> g_fail_after{-1};  // allocations allowed before failing; -1: never fail

// Compares the successes so far with the limit: with a limit of 3, three calls succeed and the
// fourth returns null, as do later ones until the counters are changed.
void* CountingAllocate(std::size_t bytes) {
  const int fail_after = g_fail_after.load();
  if (fail_after >= 0 && g_allocations.load() >= fail_after) return nullptr;
  ++g_allocations;
  return std::malloc(bytes);
}

const BlockAllocator kCounting{&CountingAllocate, &std::free};

// Spreads a 32-bit number over four one-byte fields, highest byte first, so that each queued
// command can be recognised. 511 becomes optype 1 and len 0xFF.
McuCmd Numbered(std::uint32_t n) {
  McuCmd c;
  c.mcmd = static_cast<std::uint8_t>(n >> 24);
  c.subcmd = static_cast<std::uint8_t>(n >> 16);
  c.optype = static_cast<std::uint8_t>(n >> 8);
  c.len = static_cast<std::uint8_t>(n);
  return c;
}

// Reverses Numbered. The casts come before the shifts so that the top byte is not shifted into the
// sign bit of an int.
std::uint32_t Number(const McuCmd& c) {
  return (static_cast<std::uint32_t>(c.mcmd) << 24) | (static_cast<std::uint32_t>(c.subcmd) << 16) |
         (static_cast<std::uint32_t>(c.optype) << 8) | c.len;
}

class QueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counters are globals and would otherwise carry over from the previous test.
    g_allocations = 0;
    g_fail_after = -1;
  }
};

TEST_F(QueueTest, CapacitiesGiveTheirBlocks) {
  struct Case {
    std::size_t capacity;
    int blocks;
    std::size_t block_size;
  };
  // The single-block cases expect the smallest power of two above the capacity: 15 fits a block of
  // 16, but 16 needs 32, since one slot of a block stays unused. The last two cases expect several
  // blocks of 512.
  for (const Case& c : {Case{256, 1, 512}, Case{15, 1, 16}, Case{16, 1, 32}, Case{1000, 1, 1024},
                        Case{1024, 4, 512}, Case{2000, 5, 512}}) {
    SCOPED_TRACE(c.capacity);
    // SetUp runs once for the whole test, so each case has to clear the count itself.
    g_allocations = 0;
    CmdQueue q(c.capacity, kCounting);
    EXPECT_EQ(g_allocations.load(), c.blocks);
    EXPECT_EQ(q.BlockCount(), static_cast<std::size_t>(c.blocks));
    EXPECT_EQ(q.LargestBlockSize(), c.block_size);
  }
}

TEST_F(QueueTest, TheChannelsQueueHolds511BeforeItAllocates) {
  CmdQueue q(256, kCounting);
  for (std::uint32_t i = 0; i < 511; ++i) ASSERT_TRUE(q.enqueue(Numbered(i)));
  EXPECT_EQ(g_allocations.load(), 1);
  // Item 512 finds the 511 usable slots taken and forces a second block.
  ASSERT_TRUE(q.enqueue(Numbered(511)));
  EXPECT_EQ(g_allocations.load(), 2);
  EXPECT_EQ(q.BlockCount(), 2u);
  EXPECT_EQ(q.LargestBlockSize(), 512u);
  McuCmd out;
  for (std::uint32_t i = 0; i < 512; ++i) {
    ASSERT_TRUE(q.try_dequeue(out));
    EXPECT_EQ(Number(out), i);
  }
  EXPECT_FALSE(q.try_dequeue(out));
}

TEST_F(QueueTest, AnEmptiedBlockIsReusedWithoutAllocating) {
  CmdQueue q(256, kCounting);
  std::uint32_t in = 0, expect = 0;
  McuCmd out;
  for (int i = 0; i < 512; ++i) ASSERT_TRUE(q.enqueue(Numbered(in++)));  // second block made
  for (int i = 0; i < 512; ++i) {  // the consumer drains the first block and moves on
    ASSERT_TRUE(q.try_dequeue(out));
    ASSERT_EQ(Number(out), expect++);
  }
  for (int i = 0; i < 511 + 300; ++i) ASSERT_TRUE(q.enqueue(Numbered(in++)));  // fills the second, reuses the first
  EXPECT_EQ(g_allocations.load(), 2);
  EXPECT_EQ(q.BlockCount(), 2u);
  while (q.try_dequeue(out)) ASSERT_EQ(Number(out), expect++);
  // 512 + 811 = 1323 items went in, and the same number has to come out in order.
  EXPECT_EQ(expect, in);
}

TEST_F(QueueTest, SmallBlocksGrowByDoubling) {
  CmdQueue q(15, kCounting);
  for (std::uint32_t i = 0; i < 15; ++i) ASSERT_TRUE(q.enqueue(Numbered(i)));
  EXPECT_EQ(g_allocations.load(), 1);
  // The block of 16 is full after 15 items, and the next block is expected to have 32 slots.
  ASSERT_TRUE(q.enqueue(Numbered(15)));
  EXPECT_EQ(g_allocations.load(), 2);
  EXPECT_EQ(q.LargestBlockSize(), 32u);
}

TEST_F(QueueTest, AllocationFailures) {
  // With no allocation allowed, even the first block fails and the constructor throws.
  g_fail_after = 0;
  EXPECT_THROW(CmdQueue(256, kCounting), std::bad_alloc);
  g_fail_after = 3;  // the third of five blocks cannot be made
  g_allocations = 0;
  EXPECT_THROW(CmdQueue(2000, kCounting), std::bad_alloc);

  g_fail_after = 1;
  // The successes of the attempt above would already exceed the new limit of 1 and make this
  // constructor throw.
  g_allocations = 0;
  CmdQueue q(15, kCounting);
  for (std::uint32_t i = 0; i < 15; ++i) ASSERT_TRUE(q.enqueue(Numbered(i)));
  // Growth reports failure through the return value instead of throwing, and the 15 items already
  // queued stay readable.
  EXPECT_FALSE(q.enqueue(Numbered(15)));
  McuCmd out;
  for (std::uint32_t i = 0; i < 15; ++i) {
    ASSERT_TRUE(q.try_dequeue(out));
    EXPECT_EQ(Number(out), i);
  }
  EXPECT_FALSE(q.try_dequeue(out));
}

TEST_F(QueueTest, DestructionFreesThePayloadsStillQueued) {
  // The sanitizer build reports these three payloads as leaks if they are not freed.
  CmdQueue q(256);
  // Nothing is dequeued, so the payloads are still the queue's to free when it goes out of scope.
  for (int i = 0; i < 3; ++i) {
    McuCmd c;
    c.cmd_data = static_cast<std::uint8_t*>(std::malloc(8));
    c.len = 8;
    ASSERT_TRUE(q.enqueue(c));
  }
}

// One thread enqueues and one dequeues. A block holds 511 items, so a million of them cross block
// boundaries many times while both sides are running.
TEST_F(QueueTest, OneProducerAndOneConsumerKeepOrderAndCount) {
  constexpr std::uint32_t kCount = 1000000;
  CmdQueue q(256);
  std::thread producer([&q] {
    for (std::uint32_t i = 0; i < kCount; ++i)
      while (!q.enqueue(Numbered(i))) std::this_thread::yield();
  });
  std::uint32_t next = 0;
  McuCmd out;
  while (next < kCount) {
    if (q.try_dequeue(out)) {
      // Comparing with the running count catches a lost, repeated or reordered item at the first
      // place it shows.
      ASSERT_EQ(Number(out), next);
      ++next;
    }
  }
  // Joined first, so the final check for an empty queue cannot race with a late enqueue.
  producer.join();
  EXPECT_FALSE(q.try_dequeue(out));
  EXPECT_EQ(next, kCount);
}

}  // namespace
