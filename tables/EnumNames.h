#pragma once

#include <string_view>
#include <utility>

namespace tdx {

// Names of an enumeration's values for DataTable::GetEnum. Specialize it for an enumeration
// whose cells hold names:
//
//   template <> struct tdx::EnumNames<Rarity> {
//       static constexpr std::pair<std::string_view, Rarity> names[] = {
//           {"Common", Rarity::Common}, {"Rare", Rarity::Rare}};
//   };
//
// Without a specialization only numbers are read.
template <class T>
struct EnumNames;

template <class T>
concept HasEnumNames = requires {
    EnumNames<T>::names;
};

}  // namespace tdx
