// Local and global memory blocks. A handle is a small number into a table, never a
// pointer, so a stale or foreign handle is simply not found. Blocks never move here;
// "moveable" only means the module reaches its bytes through Lock.
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/api.h"
#include "platform/kernel/fault.h"
#include "platform/kernel/internal.h"
#include "platform/kernel/kernel.h"

namespace platform::kernel {
namespace {

struct FreeBytes {
  void operator()(void* p) const { std::free(p); }
};

struct Block {
  // calloc: large blocks come as untouched zero pages instead of being cleared.
  std::unique_ptr<void, FreeBytes> bytes;
  DWORD size = 0;
  int locks = 0;
  bool live = false;
};

// One heap: handles first + 1 .. first + capacity; 0 is never a handle.
class Heap {
 public:
  Heap(HANDLE first, std::size_t capacity) : first_(first), blocks_(capacity) {}

  HANDLE Alloc(DWORD size) {
    // Hand out numbers round the table so that a freed handle is reused as late as
    // possible and a stale one rarely finds a new block.
    for (std::size_t tries = 0; tries < blocks_.size(); ++tries) {
      const std::size_t slot = next_;
      next_ = (next_ + 1) % blocks_.size();
      if (blocks_[slot].live) continue;
      Block& b = blocks_[slot];
      if (slot >= touched_) touched_ = slot + 1;
      // Zero-filled always: the module asks for zero-filled blocks everywhere.
      b.bytes.reset(size != 0 ? std::calloc(size, 1) : nullptr);
      if (size != 0 && b.bytes == nullptr) return 0;
      b.size = size;
      b.locks = 0;
      b.live = true;
      ++live_;
      return static_cast<HANDLE>(first_ + slot + 1);
    }
    return 0;
  }

  Block* Find(HANDLE h) {
    if (h <= first_ || static_cast<std::size_t>(h - first_) > blocks_.size()) return nullptr;
    Block& b = blocks_[h - first_ - 1];
    return b.live ? &b : nullptr;
  }

  void* Lock(HANDLE h) {
    Block* b = Find(h);
    if (b == nullptr || b->bytes == nullptr) return nullptr;
    ++b->locks;
    return b->bytes.get();
  }

  // Nonzero while the block stays locked.
  BOOL Unlock(HANDLE h) {
    Block* b = Find(h);
    if (b == nullptr || b->locks == 0) return FALSE;
    return --b->locks != 0 ? TRUE : FALSE;
  }

  // Null on success. A locked block is refused: its bytes are still in use.
  HANDLE Free(HANDLE h) {
    Block* b = Find(h);
    if (b == nullptr || b->locks != 0) return h;
    b->bytes.reset();
    b->size = 0;
    b->live = false;
    --live_;
    return 0;
  }

  DWORD Size(HANDLE h) {
    Block* b = Find(h);
    return b == nullptr ? 0 : b->size;
  }

  int Live() const { return live_; }

  void Reset() {
    for (std::size_t i = 0; i < touched_; ++i) blocks_[i] = Block{};
    touched_ = 0;
    live_ = 0;
    next_ = 0;
  }

 private:
  HANDLE first_;
  std::vector<Block> blocks_;
  std::size_t next_ = 0;
  std::size_t touched_ = 0;  // slots below this may have held a block since the reset
  int live_ = 0;
};

// Local handles 0x0001..0x7FFF, global handles 0x8001..0xFFFE: a handle of one heap
// is never taken for a block of the other.
Heap& Local() {
  static Heap heap(0x0000, 0x7FFF);
  return heap;
}
Heap& Global() {
  static Heap heap(0x8000, 0x7FFE);
  return heap;
}

}  // namespace

int LiveLocalBlocks() { return Local().Live(); }
int LiveGlobalBlocks() { return Global().Live(); }

void ResetMemory() {
  Local().Reset();
  Global().Reset();
}

}  // namespace platform::kernel

using platform::kernel::Global;
using platform::kernel::Local;

HLOCAL LocalAlloc(UINT /*flags*/, UINT bytes) {
  if (platform::fault::ShouldFail(platform::fault::Call::LocalAlloc)) return 0;
  return Local().Alloc(bytes);
}
void* LocalLock(HLOCAL block) { return Local().Lock(block); }
BOOL LocalUnlock(HLOCAL block) { return Local().Unlock(block); }
HLOCAL LocalFree(HLOCAL block) { return Local().Free(block); }
UINT LocalSize(HLOCAL block) { return static_cast<UINT>(Local().Size(block)); }

HGLOBAL GlobalAlloc(UINT /*flags*/, DWORD bytes) {
  if (platform::fault::ShouldFail(platform::fault::Call::GlobalAlloc)) return 0;
  if (bytes > platform::kernel::kGlobalBlockLimit) return 0;
  return Global().Alloc(bytes);
}
void* GlobalLock(HGLOBAL block) { return Global().Lock(block); }
BOOL GlobalUnlock(HGLOBAL block) { return Global().Unlock(block); }
HGLOBAL GlobalFree(HGLOBAL block) { return Global().Free(block); }
DWORD GlobalSize(HGLOBAL block) { return Global().Size(block); }
