#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/code/MemoryFile.h"

// A map from a file name to bytes that iterates in the order keys were first stored; storing
// under a present key replaces its bytes and keeps its place. The bytes are held in in-memory
// files, from which the code runtime loads modules as they are.
class OrderedByteMap {
public:
    using Bytes = engine::MemoryFile;
    using Entry = std::pair<std::string, Bytes>;

    void set(const std::string& key, Bytes bytes) {
        auto it = index_.find(key);
        if (it != index_.end()) {
            entries_[it->second].second = std::move(bytes);
            return;
        }
        index_.emplace(key, entries_.size());
        entries_.emplace_back(key, std::move(bytes));
    }
    // Stores a copy of `bytes`.
    void set(const std::string& key, std::span<const std::uint8_t> bytes) {
        set(key, Bytes::copyOf(bytes));
    }

    const Bytes* find(const std::string& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};
