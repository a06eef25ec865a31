#pragma once
#include <algorithm>
#include <functional>
#include <type_traits>
#include <vector>

#include "flixel/FlxBasic.h"
#include "flixel/group/FlxMemberIndex.h"

namespace flixel {

// The untyped view of a group, used by collision and by code that walks nested groups.
class FlxGroupBase : public FlxBasic {
  public:
    FlxGroupBase() { flixelType = FlxType::GROUP; }
    virtual size_t memberCount() const = 0;
    // May return null for an emptied slot.
    virtual FlxBasic* memberAt(size_t index) const = 0;
    // Whether every member is a plain object (no group, sprite group, tilemap or bare FlxBasic),
    // each held once: walking the members then reaches each object exactly once.
    virtual bool holdsOnlyObjects() const { return false; }
};

// An ordered list of non-owning member pointers. Members update and draw in order. A slot
// emptied by remove(object, false) holds null and is reused by the next add.
template <typename T>
class FlxTypedGroup : public FlxGroupBase {
    static_assert(std::is_base_of_v<FlxBasic, T>, "group members must be FlxBasic objects");

  public:
    // maxSize 0 means unlimited.
    explicit FlxTypedGroup(int limit = 0) : maxSize(limit) {}

    std::vector<T*> members;
    int maxSize = 0;

    // Number of slots, null ones included.
    int length() const { return static_cast<int>(members.size()); }
    size_t memberCount() const override { return members.size(); }
    FlxBasic* memberAt(size_t i) const override {
        return i < members.size() ? members[i] : nullptr;
    }

    // Adds an object unless it is null, already a member, or the group is full. Returns it.
    // Constant time while the list has no emptied slot; the first emptied slot is reused.
    T* add(T* object) {
        if (object == nullptr) {
            return nullptr;
        }
        if (index_.contains(object)) {
            return object;
        }
        if (holes_ > 0) {
            while (members[firstHole_] != nullptr) {
                ++firstHole_;
            }
            members[firstHole_] = object;
            index_.set(object, firstHole_);
            noteAdded(object);
            --holes_;
            ++firstHole_;
            return object;
        }
        if (maxSize > 0 && length() >= maxSize) {
            return object;
        }
        members.push_back(object);
        index_.set(object, members.size() - 1);
        noteAdded(object);
        return object;
    }

    // Takes an object out. With splice the list closes the gap; without, the slot becomes null.
    // Returns the object, or null when it was not a member.
    T* remove(T* object, bool splice = false) {
        const size_t slot = index_.find(object);
        if (slot == FlxMemberIndex::npos) {
            return nullptr;
        }
        index_.erase(object);
        if (object->flixelType != FlxType::OBJECT) {
            --others_;
        }
        if (splice) {
            members.erase(members.begin() + static_cast<std::ptrdiff_t>(slot));
            for (size_t i = slot; i < members.size(); ++i) {
                if (members[i] != nullptr) {
                    index_.set(members[i], i);
                }
            }
        } else {
            members[slot] = nullptr;
            ++holes_;
        }
        if (holes_ > 0 && slot < firstHole_) {
            firstHole_ = slot;
        }
        return object;
    }

    // Constant time.
    bool contains(const FlxBasic* object) const { return index_.contains(object); }
    bool holdsOnlyObjects() const override { return others_ == 0; }

    // The first member that does not exist (optionally of type U), or null.
    template <typename U = T>
    U* getFirstAvailable() const {
        for (T* m : members) {
            if (m != nullptr && !m->exists) {
                if (auto* u = dynamic_cast<U*>(m)) {
                    return u;
                }
            }
        }
        return nullptr;
    }

    // Hands out a member for reuse.
    // - With a maximum size: while the group is not full, a new object from `factory` is added
    //   and returned; once full, the members are handed back in rotation (first to last, then
    //   the first again), whatever they are doing, and revived.
    // - Without one: the first member that does not exist is revived and returned; failing
    //   that, a new object from `factory` is added and returned.
    T* recycle(const std::function<T*()>& factory, bool revive = true) {
        if (maxSize > 0) {
            if (length() < maxSize) {
                return add(factory());
            }
            T* m = members[static_cast<size_t>(marker_)];
            marker_ = (marker_ + 1) % maxSize;
            if (m != nullptr && revive) {
                m->revive();
            }
            return m;
        }
        if (T* m = getFirstAvailable()) {
            if (revive) {
                m->revive();
            }
            return m;
        }
        return add(factory());
    }

    void forEach(const std::function<void(T*)>& fn) const {
        const auto snapshot = members;
        for (T* m : snapshot) {
            if (m != nullptr) {
                fn(m);
            }
        }
    }
    void forEachAlive(const std::function<void(T*)>& fn) const {
        forEach([&](T* m) {
            if (m->exists && m->alive) {
                fn(m);
            }
        });
    }
    int countLiving() const {
        int n = 0;
        for (T* m : members) {
            n += (m != nullptr && m->exists && m->alive) ? 1 : 0;
        }
        return n;
    }
    int countDead() const {
        int n = 0;
        for (T* m : members) {
            n += (m != nullptr && !m->alive) ? 1 : 0;
        }
        return n;
    }
    // Empties the list without killing or destroying anything.
    void clear() {
        members.clear();
        index_.clear();
        others_ = 0;
        holes_ = 0;
        firstHole_ = 0;
        marker_ = 0;
    }

    void update(double elapsed) override {
        // Index loop: members may add to the group while it updates.
        for (size_t i = 0; i < members.size(); ++i) {
            T* m = members[i];
            if (m != nullptr && m->exists && m->active) {
                m->update(elapsed);
            }
        }
    }
    void draw() override {
        for (size_t i = 0; i < members.size(); ++i) {
            T* m = members[i];
            if (m != nullptr && m->exists && m->visible) {
                m->draw();
            }
        }
    }
    // Kills every member that exists, then the group itself.
    void kill() override {
        forEach([](T* m) {
            if (m->exists) {
                m->kill();
            }
        });
        FlxBasic::kill();
    }

  private:
    int marker_ = 0;
    // `members` is read freely but changed only through add, remove and clear, which keep these
    // in step with it: where each member sits, how many slots are emptied, and a slot at or
    // before the first emptied one.
    FlxMemberIndex index_;
    size_t holes_ = 0;
    size_t firstHole_ = 0;
    size_t others_ = 0;  // members that are not plain objects (a type is fixed once constructed)

    void noteAdded(const T* object) {
        if (object->flixelType != FlxType::OBJECT) {
            ++others_;
        }
    }
};

using FlxGroup = FlxTypedGroup<FlxBasic>;

}  // namespace flixel
