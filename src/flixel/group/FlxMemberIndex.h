#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace flixel {

// Where each member of a group sits in its list: object -> slot, in constant time. An
// open-addressed table in one vector (linear probing; removal shifts the run back instead of
// leaving tombstones), so that adding and removing members allocates only when the table grows.
class FlxMemberIndex {
  public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    size_t size() const { return count_; }
    // The slot of `object`, or npos.
    size_t find(const void* object) const {
        if (count_ == 0 || object == nullptr) {
            return npos;
        }
        for (size_t i = home(object);; i = next(i)) {
            const Entry& e = table_[i];
            if (e.object == object) {
                return e.slot;
            }
            if (e.object == nullptr) {
                return npos;
            }
        }
    }
    bool contains(const void* object) const { return find(object) != npos; }
    // Records `object` at `slot` (replacing its slot if it is already there).
    void set(const void* object, size_t slot) {
        if (object == nullptr) {
            return;
        }
        if ((count_ + 1) * 2 > table_.size()) {
            grow();
        }
        for (size_t i = home(object);; i = next(i)) {
            Entry& e = table_[i];
            if (e.object == object) {
                e.slot = slot;
                return;
            }
            if (e.object == nullptr) {
                e = Entry{object, slot};
                ++count_;
                return;
            }
        }
    }
    void erase(const void* object) {
        if (count_ == 0 || object == nullptr) {
            return;
        }
        size_t i = home(object);
        while (table_[i].object != object) {
            if (table_[i].object == nullptr) {
                return;
            }
            i = next(i);
        }
        // Shift later entries of the run back into the gap when their home allows it.
        size_t gap = i;
        for (size_t j = next(i); table_[j].object != nullptr; j = next(j)) {
            const size_t h = home(table_[j].object);
            const bool between = gap <= j ? (gap < h && h <= j) : (gap < h || h <= j);
            if (!between) {
                table_[gap] = table_[j];
                gap = j;
            }
        }
        table_[gap] = Entry{};
        --count_;
    }
    void clear() {
        for (Entry& e : table_) {
            e = Entry{};
        }
        count_ = 0;
    }

  private:
    struct Entry {
        const void* object = nullptr;
        size_t slot = 0;
    };
    size_t home(const void* object) const {
        // Fibonacci hashing of the address; the low bits of a pointer are mostly alignment.
        const auto v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object));
        return static_cast<size_t>((v * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    size_t next(size_t i) const { return (i + 1) & (table_.size() - 1); }
    void grow() {
        std::vector<Entry> old;
        old.swap(table_);
        const size_t capacity = old.empty() ? 16 : old.size() * 2;
        table_.assign(capacity, Entry{});
        shift_ = 64;
        for (size_t c = capacity; c > 1; c >>= 1) {
            --shift_;
        }
        count_ = 0;
        for (const Entry& e : old) {
            if (e.object != nullptr) {
                set(e.object, e.slot);
            }
        }
    }

    std::vector<Entry> table_;
    size_t count_ = 0;
    int shift_ = 64;
};

}  // namespace flixel
