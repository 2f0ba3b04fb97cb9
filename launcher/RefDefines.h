#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/Vec.h"
#include "engine/base/Errors.h"

// Names generic instantiations that downloaded code relies on, so that they are compiled into the
// installed library. Any object reference is written as `Object`, value types are written out.
class RefDefines : public engine::Component {
public:
    using Object = std::shared_ptr<void>;
    // 100-ns ticks, as the engine's clock counts.
    using TimeInterval = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
    template <class T>
    using Comparison = std::function<int(const T&, const T&)>;

    RefDefines() = default;

    // Sorts `list` in place by `comp` (negative: first before second). Not stable. A heap sort:
    // whatever a caller's comparison answers, it never reaches outside the list.
    template <class T>
    static void SortT(std::vector<T>* list, const Comparison<T>& comp) {
        if (list == nullptr) {
            throw engine::MissingObjectError("SortT: no list to sort");
        }
        if (!comp) {
            throw engine::MissingObjectError("SortT: no comparison");
        }
        auto less = [&comp](const T& left, const T& right) { return comp(left, right) < 0; };
        std::make_heap(list->begin(), list->end(), less);
        std::sort_heap(list->begin(), list->end(), less);
    }

    // The element kinds of the eight sort overloads; each forwards to SortT.
    using ObjectPair = std::pair<Object, Object>;
    using ObjectTriple = std::tuple<Object, Object, Object>;
    using ObjectFloat = std::pair<Object, float>;
    using ObjectIntervalInt = std::tuple<Object, TimeInterval, int>;
    using IntPair = std::pair<int, int>;
    using IntIntObject = std::tuple<int, int, Object>;
    using FloatObject = std::pair<float, Object>;
    using BytePair = std::pair<std::uint8_t, std::uint8_t>;

    static void Sort(std::vector<ObjectPair>* list, const Comparison<ObjectPair>& comp);
    static void Sort(std::vector<ObjectTriple>* list, const Comparison<ObjectTriple>& comp);
    static void Sort(std::vector<ObjectFloat>* list, const Comparison<ObjectFloat>& comp);
    static void Sort(std::vector<ObjectIntervalInt>* list,
                     const Comparison<ObjectIntervalInt>& comp);
    static void Sort(std::vector<IntPair>* list, const Comparison<IntPair>& comp);
    static void Sort(std::vector<IntIntObject>* list, const Comparison<IntIntObject>& comp);
    static void Sort(std::vector<FloatObject>* list, const Comparison<FloatObject>& comp);
    static void Sort(std::vector<BytePair>* list, const Comparison<BytePair>& comp);

    static void Method() {}

private:
    // One field per container family the downloaded code uses most; never set or read.
    // Maps, sets and lists.
    std::unordered_map<int, Object> a;
    std::unordered_map<Object, Object> b;
    std::unordered_map<std::string, int> d;
    std::map<int, Object> e;
    std::vector<Object> f;
    std::vector<int> g;
    std::vector<std::uint8_t> h;
    std::vector<float> i;
    std::vector<std::pair<int, Object>> j;
    std::unordered_set<int> k;
    std::unordered_set<Object> l;
    std::set<Object> m;
    std::list<Object> n;
    std::deque<Object> o;  // queue and stack storage
    std::span<const std::uint8_t> p;
    // Callbacks.
    std::function<void(Object)> q;
    std::function<void(Object, Object)> r;
    std::function<void(int)> s;
    std::function<void(float)> t;
    std::function<Object()> u;
    std::function<Object(Object)> w;
    std::function<bool(Object)> x;
    Comparison<Object> y;
    Comparison<int> z;
    // Values.
    std::optional<int> aa;
    std::optional<float> ab;
    std::tuple<Object, Object, Object> ac;
    std::tuple<int, int, int, int> ad;
    // Held only to be instantiated; nothing reads them.
    [[maybe_unused]] std::int64_t ae = 0;
    [[maybe_unused]] std::uint16_t af = 0;
    [[maybe_unused]] TimeInterval ag{};
    // Engine.
    engine::Delegate<void(Object)> ah;
    engine::Ref<engine::SceneObject> ai;
    std::vector<engine::Vec2> aj;
    std::vector<engine::Vec3> ak;
    std::function<float()> al;  // tween value getter
    std::pair<int, int> aaaaaa;
};

// The eight sorted kinds and lists of objects are compiled once, into the library.
extern template void RefDefines::SortT(std::vector<RefDefines::ObjectPair>*,
                                       const RefDefines::Comparison<RefDefines::ObjectPair>&);
extern template void RefDefines::SortT(std::vector<RefDefines::ObjectTriple>*,
                                       const RefDefines::Comparison<RefDefines::ObjectTriple>&);
extern template void RefDefines::SortT(std::vector<RefDefines::ObjectFloat>*,
                                       const RefDefines::Comparison<RefDefines::ObjectFloat>&);
extern template void RefDefines::SortT(
    std::vector<RefDefines::ObjectIntervalInt>*,
    const RefDefines::Comparison<RefDefines::ObjectIntervalInt>&);
extern template void RefDefines::SortT(std::vector<RefDefines::IntPair>*,
                                       const RefDefines::Comparison<RefDefines::IntPair>&);
extern template void RefDefines::SortT(std::vector<RefDefines::IntIntObject>*,
                                       const RefDefines::Comparison<RefDefines::IntIntObject>&);
extern template void RefDefines::SortT(std::vector<RefDefines::FloatObject>*,
                                       const RefDefines::Comparison<RefDefines::FloatObject>&);
extern template void RefDefines::SortT(std::vector<RefDefines::BytePair>*,
                                       const RefDefines::Comparison<RefDefines::BytePair>&);
extern template void RefDefines::SortT(std::vector<RefDefines::Object>*,
                                       const RefDefines::Comparison<RefDefines::Object>&);
