#pragma once
#include <map>
#include <string>

namespace flixel {

// The custom properties of a map, layer, tileset or object: name to value, values as written.
class TiledPropertySet {
  public:
    void set(const std::string& name, const std::string& value) { values_[name] = value; }
    bool contains(const std::string& name) const { return values_.count(name) != 0; }
    // The value of a property, or `fallback` when there is none.
    std::string get(const std::string& name, const std::string& fallback = "") const;
    size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }
    const std::map<std::string, std::string>& all() const { return values_; }

  private:
    std::map<std::string, std::string> values_;
};

}  // namespace flixel
