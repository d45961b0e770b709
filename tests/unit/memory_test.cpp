// Local and global memory blocks: zero-filled, locked through handles, counted, and
// safe against stale or foreign handles.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/api.h"
#include "platform/kernel/fault.h"
#include "platform/kernel/kernel.h"

namespace {

using platform::kernel::LiveGlobalBlocks;
using platform::kernel::LiveLocalBlocks;

class MemoryTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::kernel::ResetKernel(); }
};

TEST_F(MemoryTest, BlocksAreZeroFilledAndCounted) {
  const HLOCAL local = LocalAlloc(LHND, 1064);
  const HGLOBAL global = GlobalAlloc(GHND, 307200);  // more than 64 KB is ordinary
  ASSERT_NE(local, 0);
  ASSERT_NE(global, 0);
  EXPECT_EQ(LiveLocalBlocks(), 1);
  EXPECT_EQ(LiveGlobalBlocks(), 1);
  EXPECT_EQ(LocalSize(local), 1064);
  EXPECT_EQ(GlobalSize(global), 307200u);

  auto* l = static_cast<unsigned char*>(LocalLock(local));
  auto* g = static_cast<unsigned char*>(GlobalLock(global));
  ASSERT_NE(l, nullptr);
  ASSERT_NE(g, nullptr);
  for (int i = 0; i < 1064; ++i) ASSERT_EQ(l[i], 0);
  for (int i = 0; i < 307200; ++i) ASSERT_EQ(g[i], 0);
  std::memset(l, 0xAB, 1064);
  // A second lock reaches the same bytes; each unlock takes one lock away.
  EXPECT_EQ(LocalLock(local), l);
  EXPECT_TRUE(LocalUnlock(local));
  EXPECT_FALSE(LocalUnlock(local));
  EXPECT_FALSE(LocalUnlock(local));  // not locked any more
  EXPECT_FALSE(GlobalUnlock(global));

  EXPECT_EQ(LocalFree(local), 0);
  EXPECT_EQ(GlobalFree(global), 0);
  EXPECT_EQ(LiveLocalBlocks(), 0);
  EXPECT_EQ(LiveGlobalBlocks(), 0);

  // A new block never shows the bytes of an old one.
  const HLOCAL again = LocalAlloc(LHND, 1064);
  const auto* fresh = static_cast<unsigned char*>(LocalLock(again));
  for (int i = 0; i < 1064; ++i) ASSERT_EQ(fresh[i], 0);
}

TEST_F(MemoryTest, StaleAndForeignHandlesFailHarmlessly) {
  const HLOCAL local = LocalAlloc(LHND, 16);
  const HGLOBAL global = GlobalAlloc(GHND, 16);
  ASSERT_EQ(LocalFree(local), 0);
  // Freed: every call fails, and freeing again hands the handle back.
  EXPECT_EQ(LocalLock(local), nullptr);
  EXPECT_EQ(LocalSize(local), 0);
  EXPECT_FALSE(LocalUnlock(local));
  EXPECT_EQ(LocalFree(local), local);
  // A handle of one heap is nothing to the other.
  EXPECT_EQ(LocalLock(global), nullptr);
  EXPECT_EQ(GlobalLock(local), nullptr);
  EXPECT_EQ(LocalFree(global), global);
  for (HANDLE h : {HANDLE{0}, HANDLE{0x7FFF}, HANDLE{0x8000}, HANDLE{0xFFFF}, HANDLE{1234}}) {
    EXPECT_EQ(LocalLock(h), nullptr) << h;
    EXPECT_EQ(GlobalLock(h), nullptr) << h;
    EXPECT_EQ(GlobalSize(h), 0u) << h;
  }
  EXPECT_EQ(LiveGlobalBlocks(), 1);
  // A freed handle is not given out again at once, so a stale copy stays stale.
  const HLOCAL next = LocalAlloc(LHND, 16);
  EXPECT_NE(next, local);
}

TEST_F(MemoryTest, LockedBlockIsNotFreed) {
  const HGLOBAL g = GlobalAlloc(GHND, 8);
  void* p = GlobalLock(g);
  EXPECT_EQ(GlobalFree(g), g);  // its bytes are still in use
  EXPECT_EQ(GlobalLock(g), p);
  GlobalUnlock(g);
  GlobalUnlock(g);
  EXPECT_EQ(GlobalFree(g), 0);
}

TEST_F(MemoryTest, SizesAtTheLimits) {
  const HLOCAL biggestLocal = LocalAlloc(LHND, 65535);
  ASSERT_NE(biggestLocal, 0);
  EXPECT_EQ(LocalSize(biggestLocal), 65535);
  EXPECT_NE(GlobalAlloc(GHND, 16u * 1024 * 1024), 0);
  EXPECT_EQ(GlobalAlloc(GHND, platform::kernel::kGlobalBlockLimit + 1), 0);
  EXPECT_EQ(GlobalAlloc(GHND, 0xFFFFFFFFu), 0);
  // An empty block is a handle without bytes.
  const HLOCAL empty = LocalAlloc(LHND, 0);
  ASSERT_NE(empty, 0);
  EXPECT_EQ(LocalLock(empty), nullptr);
  EXPECT_EQ(LocalFree(empty), 0);
}

TEST_F(MemoryTest, InjectedFailures) {
  platform::fault::Arm("LocalAlloc", 2);
  platform::fault::Arm("GlobalAlloc", 1);
  EXPECT_EQ(LocalAlloc(LHND, 4), 0);
  EXPECT_EQ(LocalAlloc(LHND, 4), 0);
  EXPECT_EQ(GlobalAlloc(GHND, 4), 0);
  EXPECT_EQ(LiveLocalBlocks() + LiveGlobalBlocks(), 0);
  EXPECT_NE(LocalAlloc(LHND, 4), 0);
  EXPECT_NE(GlobalAlloc(GHND, 4), 0);
}

TEST_F(MemoryTest, ResetFreesEverything) {
  for (int i = 0; i < 100; ++i) LocalAlloc(LHND, 100), GlobalAlloc(GHND, 100);
  EXPECT_EQ(LiveLocalBlocks(), 100);
  platform::kernel::ResetKernel();
  EXPECT_EQ(LiveLocalBlocks(), 0);
  EXPECT_EQ(LiveGlobalBlocks(), 0);
}

}  // namespace
