// Bounded single-producer single-consumer queue of byte strings, without a lock.
//
// Exactly one thread pushes and exactly one thread pops. The producer publishes
// a filled slot with a release store of FTail; the consumer takes it after an
// acquire load of FTail, and hands the slot back with a release store of FHead.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TRing {
 public:
  // Holds at most `capacity` items; the slots are allocated once, here.
  explicit TRing(std::int32_t capacity)
      : FItems(std::make_unique<std::string[]>(static_cast<std::size_t>(capacity) + 1)),
        FSize(capacity + 1) {}

  TRing(const TRing&) = delete;
  TRing& operator=(const TRing&) = delete;

  // Stores a copy as the newest item; a full queue drops it silently.
  void Push(std::string text) {
    const std::int32_t tail = FTail.load(std::memory_order_relaxed);
    const std::int32_t next = tail + 1 == FSize ? 0 : tail + 1;
    if (next == FHead.load(std::memory_order_acquire)) return;
    FItems[tail] = std::move(text);
    FTail.store(next, std::memory_order_release);
  }

  // Stores copies of all `texts` as the newest items and publishes them in
  // one step, so that the consumer sees either none or all of them: a chain
  // of commands that must go out back to back never shows it a gap. False,
  // and nothing stored, when they do not all fit.
  bool PushAll(const std::vector<std::string>& texts) {
    const std::int32_t tail = FTail.load(std::memory_order_relaxed);
    const std::int32_t head = FHead.load(std::memory_order_acquire);
    const std::int32_t held = tail >= head ? tail - head : tail + FSize - head;
    if (texts.size() > static_cast<std::size_t>(FSize - 1 - held)) return false;
    std::int32_t next = tail;
    for (const std::string& text : texts) {
      FItems[next] = text;
      next = next + 1 == FSize ? 0 : next + 1;
    }
    FTail.store(next, std::memory_order_release);
    return true;
  }

  // Removes and returns the oldest item. Callers check IsEmpty() first; a Pop
  // on an empty queue returns an empty text and leaves the queue intact
  // rather than running the head past the tail.
  std::string Pop() {
    const std::int32_t head = FHead.load(std::memory_order_relaxed);
    if (head == FTail.load(std::memory_order_acquire)) return {};
    std::string text = std::move(FItems[head]);
    FItems[head].clear();
    FHead.store(head == FSize - 1 ? 0 : head + 1, std::memory_order_release);
    return text;
  }

  // The oldest item without removing it, or null when there is none. Only the
  // consumer may look: the producer never touches a slot before the head.
  const std::string* Front() const {
    const std::int32_t head = FHead.load(std::memory_order_relaxed);
    if (head == FTail.load(std::memory_order_acquire)) return nullptr;
    return &FItems[head];
  }
  // Items held now. Exact for either side's own view: the other side can
  // only make it smaller (consumer) or larger (producer) meanwhile, so the
  // producer's Capacity() - Size() is room it can count on.
  std::int32_t Size() const {
    const std::int32_t head = FHead.load(std::memory_order_acquire);
    const std::int32_t tail = FTail.load(std::memory_order_acquire);
    return tail >= head ? tail - head : tail + FSize - head;
  }
  bool IsEmpty() const {
    return FHead.load(std::memory_order_acquire) == FTail.load(std::memory_order_acquire);
  }

  std::int32_t Capacity() const { return FSize - 1; }

 private:
  std::unique_ptr<std::string[]> FItems;
  std::atomic<std::int32_t> FHead{0};
  std::atomic<std::int32_t> FTail{0};
  const std::int32_t FSize;
};
