#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace flixel {

// A small streaming JSON writer with deterministic number formatting (shortest round-trip form;
// non-finite numbers are written as null). Commas are placed automatically.
class JsonWriter {
  public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view name);
    JsonWriter& value(double v);
    JsonWriter& value(int v);
    JsonWriter& value(int64_t v);
    JsonWriter& value(uint32_t v);
    JsonWriter& value(bool v);
    JsonWriter& value(std::string_view v);
    JsonWriter& value(const char* v) { return value(std::string_view(v)); }
    JsonWriter& null();
    // Convenience: key + value.
    template <typename T>
    JsonWriter& field(std::string_view name, const T& v) {
        key(name);
        return value(v);
    }

    const std::string& str() const { return out_; }
    void clear() {
        out_.clear();
        needComma_.clear();
    }

  private:
    void beforeValue();
    void writeString(std::string_view v);
    std::string out_;
    std::vector<bool> needComma_;
    bool afterKey_ = false;
};

}  // namespace flixel
