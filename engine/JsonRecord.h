#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// Reads plain records from JSON objects whose keys are the records' field names. A field the
// text does not name (or names with null) keeps the record's default; a text that is not a
// readable JSON object, or a field of the wrong JSON type, gives no record.
//
// A record type R provides `static bool readFields(const nlohmann::json& object, R& record)`,
// usually a chain of JsonRecord::field calls.
class JsonRecord {
public:
    template <class R>
    static std::optional<R> read(std::string_view text) {
        nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
        if (doc.is_discarded()) {
            return std::nullopt;
        }
        return fromJson<R>(doc);
    }

    template <class R>
    static std::optional<R> fromJson(const nlohmann::json& doc) {
        if (!doc.is_object()) {
            return std::nullopt;
        }
        R record{};
        if (!R::readFields(doc, record)) {
            return std::nullopt;
        }
        return record;
    }

    // One field: true when absent, null or of the right type (then stored).
    template <class T>
    static bool field(const nlohmann::json& object, const char* key, T& out) {
        auto it = object.find(key);
        if (it == object.end() || it->is_null()) {
            return true;
        }
        return assign(*it, out);
    }

private:
    static bool assign(const nlohmann::json& v, bool& out) {
        if (!v.is_boolean()) {
            return false;
        }
        out = v.get<bool>();
        return true;
    }
    static bool assign(const nlohmann::json& v, std::string& out) {
        if (!v.is_string()) {
            return false;
        }
        out = v.get<std::string>();
        return true;
    }
    static bool assign(const nlohmann::json& v, std::optional<std::string>& out) {
        std::string s;
        if (!assign(v, s)) {
            return false;
        }
        out = std::move(s);
        return true;
    }
    static bool assign(const nlohmann::json& v, int& out) {
        if (!v.is_number_integer()) {
            return false;
        }
        out = v.get<int>();
        return true;
    }
    template <class R>
    static bool assign(const nlohmann::json& v, std::vector<R>& out) {
        if (!v.is_array()) {
            return false;
        }
        std::vector<R> items;
        for (const auto& element : v) {
            auto record = fromJson<R>(element);
            if (!record) {
                return false;
            }
            items.push_back(std::move(*record));
        }
        out = std::move(items);
        return true;
    }
};

}  // namespace engine
