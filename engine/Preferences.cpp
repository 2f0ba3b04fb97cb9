/*
 * Loads a JSON object into a map at construction, answers reads from that map, and writes the
 * whole map back in save. Setters and deletions change memory alone, so edits are lost unless save
 * runs after them. A file that cannot be opened, as on a first start, leaves the store empty
 * without a warning.
 */
#include "engine/Preferences.h"

#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/io/ReplaceFile.h"

namespace engine {

Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) {
    load();
}

void Preferences::load() {
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        return;
    }
    try {
        const auto doc = nlohmann::json::parse(in);
        for (const auto& [key, value] : doc.items()) {
            // Values of other JSON types, such as true or 1.5, are skipped, so the next save drops
            // them from the file.
            if (value.is_string()) {
                values_[key] = value.get<std::string>();
            } else if (value.is_number_integer()) {
                values_[key] = value.get<int>();
            }
        }
    } catch (const std::exception& e) {
        // A damaged store starts empty rather than stopping the game.
        Log::warning("preferences unreadable, starting empty: " + std::string(e.what()));
        values_.clear();
    }
}

std::string Preferences::getString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    // A key holding the other type counts as absent: after setInt("n", 3), getString("n") returns
    // the fallback although hasKey("n") is true.
    if (it == values_.end() || !std::holds_alternative<std::string>(it->second)) {
        return fallback;
    }
    return std::get<std::string>(it->second);
}

int Preferences::getInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end() || !std::holds_alternative<int>(it->second)) {
        return fallback;
    }
    return std::get<int>(it->second);
}

bool Preferences::hasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

void Preferences::setString(const std::string& key, const std::string& value) {
    values_[key] = value;
    dirty_ = true;
}

void Preferences::setInt(const std::string& key, int value) {
    values_[key] = value;
    dirty_ = true;
}

void Preferences::deleteKey(const std::string& key) {
    dirty_ |= values_.erase(key) != 0;
}

void Preferences::deleteAll() {
    values_.clear();
    dirty_ = true;
}

void Preferences::save() {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values_) {
        // Each value keeps its JSON type, string or number, which is how load tells the two apart.
        std::visit([&doc, &name = key](const auto& v) { doc[name] = v; }, value);
    }
    std::error_code ec;
    // This form reports failure through the code instead of throwing; a bare file name has an
    // empty parent path, and the write still goes ahead.
    std::filesystem::create_directories(file_.parent_path(), ec);
    ReplaceFile out(file_);
    out.write(doc.dump(1));
    out.commit();
    dirty_ = false;
}

Preferences& Preferences::current() {
    return Player::current().preferences();
}

}  // namespace engine
