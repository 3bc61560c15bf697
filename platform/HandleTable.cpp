// SPDX-License-Identifier: Apache-2.0
// Handle table: an open-addressing hash table from handle to entry, with
// linear probing and backward-shift deletion, guarded by one mutex so that
// dictionaries used from different threads do not race on it. Each entry
// carries a mutex of its own that the Lease of a call holds, and a count of
// its holders, so that a removed entry lives until its last holder is done.
#include "platform/HandleTable.h"

#include <stdlib.h>

#include <new>

#include "platform/Log.h"

namespace kestarinconime {

namespace {

// The table never fills more than half of its slots, so probes stay short.
const uint32_t kInitialCapacity = 16;
const int32_t kLastHandle = 0x7fffffff;

}  // namespace

// Frees the slots and the entries still in them. Objects still entered are
// not the table's to destroy.
HandleTable::~HandleTable() {
  for (uint32_t k = 0; k < m_capacity; k++) {
    if (m_slots[k].handle != 0) delete m_slots[k].entry;
  }
  free(m_slots);
  m_slots = nullptr;
  m_capacity = 0;
  m_count = 0;
}

// Fibonacci hashing spreads the sequential handles over the table; mask is
// capacity - 1.
uint32_t HandleTable::home(int32_t handle, uint32_t mask) {
  return (static_cast<uint32_t>(handle) * 2654435769u) & mask;
}

// Returns the slot index of a live handle, or -1. Assumes the lock is held.
int HandleTable::indexOf(int32_t handle) const {
  if (handle <= 0 || m_capacity == 0) return -1;
  uint32_t mask = m_capacity - 1;
  for (uint32_t i = home(handle, mask);; i = (i + 1) & mask) {
    if (m_slots[i].handle == handle) return static_cast<int>(i);
    if (m_slots[i].handle == 0) return -1;
  }
}

// Takes the next counter value that is not live, wrapping from the largest
// positive int back to 1. There are fewer live handles than positive ints,
// so the loop ends. Assumes the lock is held.
int32_t HandleTable::nextHandle() {
  for (;;) {
    int32_t handle = m_counter;
    m_counter = handle == kLastHandle ? 1 : handle + 1;
    if (indexOf(handle) < 0) return handle;
  }
}

// Doubles the slot array (or makes the first one) and re-enters every live
// handle. Returns false, with the table unchanged, when memory runs out.
bool HandleTable::grow() {
  uint32_t capacity = m_capacity == 0 ? kInitialCapacity : m_capacity * 2;
  if (capacity == 0 || capacity > (1u << 30)) return false;
  Slot* slots = static_cast<Slot*>(calloc(capacity, sizeof(Slot)));
  if (slots == nullptr) return false;
  uint32_t mask = capacity - 1;
  for (uint32_t k = 0; k < m_capacity; k++) {
    if (m_slots[k].handle == 0) continue;
    uint32_t i = home(m_slots[k].handle, mask);
    while (slots[i].handle != 0) i = (i + 1) & mask;
    slots[i] = m_slots[k];
  }
  free(m_slots);
  m_slots = slots;
  m_capacity = capacity;
  return true;
}

int32_t HandleTable::add(void* object, int kind) {
  if (object == nullptr || kind == 0) return 0;
  Entry* entry = new (std::nothrow) Entry();
  if (entry == nullptr) {
    logError("HandleTable::add:Failed allocating a handle entry");
    return 0;
  }
  entry->object = object;
  entry->kind = kind;
  std::lock_guard<std::mutex> lock(m_mutex);
  if ((m_count + 1) * 2 > m_capacity && !grow()) {
    delete entry;
    return 0;
  }
  int32_t handle = nextHandle();
  uint32_t mask = m_capacity - 1;
  uint32_t i = home(handle, mask);
  while (m_slots[i].handle != 0) i = (i + 1) & mask;
  m_slots[i].handle = handle;
  m_slots[i].entry = entry;
  m_count++;
  return handle;
}

void* HandleTable::find(int32_t handle, int kind) {
  std::lock_guard<std::mutex> lock(m_mutex);
  int index = indexOf(handle);
  if (index < 0 || m_slots[index].entry->kind != kind) return nullptr;
  return m_slots[index].entry->object;
}

HandleTable::Entry* HandleTable::hold(int32_t handle, int kind) {
  std::lock_guard<std::mutex> lock(m_mutex);
  int index = indexOf(handle);
  if (index < 0 || m_slots[index].entry->kind != kind) return nullptr;
  Entry* entry = m_slots[index].entry;
  entry->holders++;
  return entry;
}

void HandleTable::drop(Entry* entry) {
  bool last;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    last = --entry->holders == 0 && entry->removed;
  }
  // A removed entry is reachable only through its holders, so the last one
  // may delete it outside the lock.
  if (last) delete entry;
}

// Holds the entry first, so that it outlives a remove that runs meanwhile,
// then waits for the call lock. A remove that took the call lock before
// this Lease did has given the object away: the Lease then holds nothing.
HandleTable::Lease::Lease(HandleTable& table, int32_t handle, int kind) : m_table(table) {
  m_entry = m_table.hold(handle, kind);
  if (m_entry == nullptr) return;
  m_entry->call.lock();
  if (m_entry->closed) {
    m_entry->call.unlock();
    m_table.drop(m_entry);
    m_entry = nullptr;
    return;
  }
  m_object = m_entry->object;
}

HandleTable::Lease::~Lease() {
  if (m_entry == nullptr) return;
  m_entry->call.unlock();
  m_table.drop(m_entry);
}

// Empties slot index and moves later members of its probe run back, so
// that every live handle stays reachable from its home slot without
// tombstones. Assumes the lock is held.
void HandleTable::removeAt(int index) {
  uint32_t mask = m_capacity - 1;
  uint32_t hole = static_cast<uint32_t>(index);
  for (uint32_t i = (hole + 1) & mask; m_slots[i].handle != 0; i = (i + 1) & mask) {
    uint32_t want = home(m_slots[i].handle, mask);
    // The entry at i may fill the hole only if its home does not lie in the
    // cyclic range (hole, i]; otherwise moving it would put it before home.
    bool homeInRange = hole <= i ? (hole < want && want <= i) : (hole < want || want <= i);
    if (!homeInRange) {
      m_slots[hole] = m_slots[i];
      hole = i;
    }
  }
  m_slots[hole].handle = 0;
  m_slots[hole].entry = nullptr;
  m_count--;
}

// Takes the entry out of the slots, so no new Lease finds it, then waits
// for the call lock, that is for the Lease in progress, and marks the
// object given away before any waiting Lease can see it.
void* HandleTable::remove(int32_t handle, int kind) {
  Entry* entry;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    int index = indexOf(handle);
    if (index < 0 || m_slots[index].entry->kind != kind) return nullptr;
    entry = m_slots[index].entry;
    removeAt(index);
    entry->removed = true;
    entry->holders++;
  }
  void* object;
  {
    std::lock_guard<std::mutex> call(entry->call);
    entry->closed = true;
    object = entry->object;
  }
  drop(entry);
  return object;
}

int HandleTable::size() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return static_cast<int>(m_count);
}

}  // namespace kestarinconime
