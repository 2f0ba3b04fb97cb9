#pragma once

#include <concepts>
#include <map>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/base/Errors.h"
#include "engine/text/TextAsset.h"
#include "engine/text/TextEncoding.h"
#include "tables/BaseDataContent.h"
#include "tables/CsvFileReader.h"

// Loads the rows of a table text asset (UTF-8, one header line) into objects of a row type.
// Any failing row fails the whole load, an empty line inside the table among them.
class ReadDataFromCsv {
public:
    ReadDataFromCsv() = default;

    template <class T>
    requires std::derived_from<T, BaseDataContent> && std::default_initializable<T>
    static std::vector<T> ReadDateTableToList(const engine::TextAsset* textAsset) {
        std::vector<T> list;
        forEachRow<T>(textAsset, [&](T&& item) { list.push_back(std::move(item)); });
        return list;
    }

    // Keyed by Index; a second row with the same Index fails the load with ArgumentError.
    template <class T>
    requires std::derived_from<T, BaseDataContent> && std::default_initializable<T>
    static std::map<int, T> ReadDateTableToDicByInt(const engine::TextAsset* textAsset) {
        std::map<int, T> map;
        forEachRow<T>(textAsset, [&](T&& item) {
            const int key = item.Index;
            if (!map.emplace(key, std::move(item)).second) {
                throw engine::ArgumentError("an item with the same key has already been added: " +
                                            std::to_string(key));
            }
        });
        return map;
    }

    // Keyed by ID, exactly; of rows with the same ID the first stays and the others are logged.
    template <class T>
    requires std::derived_from<T, BaseDataContent> && std::default_initializable<T>
    static std::map<std::string, T> ReadDateTableToDicByString(const engine::TextAsset* textAsset) {
        std::map<std::string, T> map;
        forEachRow<T>(textAsset, [&](T&& item) {
            if (!item.ID) {
                throw engine::ArgumentError("the row's ID is missing (key)");
            }
            const std::string key = *item.ID;
            if (map.contains(key)) {
                engine::Log::info("Has same key " + key);
                return;
            }
            map.emplace(key, std::move(item));
        });
        return map;
    }

private:
    template <class T, class Add>
    static void forEachRow(const engine::TextAsset* textAsset, Add&& add) {
        if (!textAsset) {
            throw engine::MissingObjectError("the table's text asset is missing");
        }
        const tdx::DataTable table =
            tdx::CsvFileReader::ReadAll(textAsset->bytes(), engine::TextEncoding::utf8(), 1);
        for (const auto& row : *table.rows()) {
            T item;
            item.GetFromTxtData(row);
            add(std::move(item));
        }
    }
};
