#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace engine {

// Key-value preferences (text and integer values), kept in a file and written atomically.
class Preferences {
public:
    explicit Preferences(std::filesystem::path file);

    std::string getString(const std::string& key, const std::string& fallback = "") const;
    int getInt(const std::string& key, int fallback = 0) const;
    bool hasKey(const std::string& key) const;
    void setString(const std::string& key, const std::string& value);
    void setInt(const std::string& key, int value);
    void deleteKey(const std::string& key);
    void deleteAll();

    // Writes the store: a temporary file, then a rename, so a crash never leaves half a file.
    void save();

    const std::filesystem::path& file() const { return file_; }

    // The current player's store.
    static Preferences& current();

private:
    void load();

    std::filesystem::path file_;
    std::map<std::string, std::variant<std::string, int>> values_;
    bool dirty_ = false;
};

}  // namespace engine
