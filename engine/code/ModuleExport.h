#pragma once

// What a downloadable code module includes to describe itself to the code runtime:
//
//   engine::ModuleDescription describe() {
//       return engine::ModuleDescription("Example.Game", {
//           engine::exportType<HotFixStart>({engine::operation<&HotFixStart::Init>("Init")}),
//       });
//   }
//   ENGINE_EXPORT_CODE_MODULE(describe)
//
// Build the module with hidden visibility and -Wl,-Bsymbolic (modules/CMakeLists.txt does), so
// that its own symbols bind inside it and never to another module's or the host's.

#include <cstddef>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/TypeName.h"
#include "engine/code/CodeModuleAbi.h"

namespace engine {

namespace detail {

template <class F>
struct OperationTraits;

template <class R, class... A>
struct OperationTraits<R (*)(A...)> {
    static constexpr bool isStatic = true;
    using Class = void;
    using Args = std::tuple<A...>;
};
template <class R, class... A>
struct OperationTraits<R (*)(A...) noexcept> : OperationTraits<R (*)(A...)> {};

template <class R, class C, class... A>
struct OperationTraits<R (C::*)(A...)> {
    static constexpr bool isStatic = false;
    using Class = C;
    using Args = std::tuple<A...>;
};
template <class R, class C, class... A>
struct OperationTraits<R (C::*)(A...) const> : OperationTraits<R (C::*)(A...)> {
    using Class = const C;
};
template <class R, class C, class... A>
struct OperationTraits<R (C::*)(A...) noexcept> : OperationTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct OperationTraits<R (C::*)(A...) const noexcept> : OperationTraits<R (C::*)(A...) const> {};

template <class A>
A&& argumentAt(void* const* arguments, std::size_t index) {
    return static_cast<A&&>(*static_cast<std::remove_cvref_t<A>*>(arguments[index]));
}

// The entry of operation F; a result is dropped.
template <auto F>
void callOperation(void* object, void* const* arguments) {
    using Traits = OperationTraits<decltype(F)>;
    using Args = typename Traits::Args;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        if constexpr (Traits::isStatic) {
            static_cast<void>(F(argumentAt<std::tuple_element_t<I, Args>>(arguments, I)...));
        } else {
            auto* self = static_cast<typename Traits::Class*>(object);
            static_cast<void>(
                std::invoke(F, self, argumentAt<std::tuple_element_t<I, Args>>(arguments, I)...));
        }
    }
    (std::make_index_sequence<std::tuple_size_v<Args>>{});
}

}  // namespace detail

// One public operation of an exported type.
struct ExportedOperation {
    std::string name;
    bool isStatic = true;
    int parameterCount = 0;
    abi::Entry entry = nullptr;
};

// A public operation, static or member function, under the name the runtime finds it by.
template <auto F>
ExportedOperation operation(std::string name) {
    using Traits = detail::OperationTraits<decltype(F)>;
    return {std::move(name), Traits::isStatic,
            static_cast<int>(std::tuple_size_v<typename Traits::Args>), &detail::callOperation<F>};
}

// A public type and its public operations.
struct ExportedType {
    std::string fullName;
    std::vector<ExportedOperation> operations;
};

// Named by its qualified C++ name ("HotFixStart", "Game::Rules").
template <class T>
ExportedType exportType(std::vector<ExportedOperation> operations) {
    return {fullTypeName<T>(), std::move(operations)};
}

inline ExportedType exportType(std::string fullName, std::vector<ExportedOperation> operations) {
    return {std::move(fullName), std::move(operations)};
}

// A module's description: its full name and its public types. The plain-data form that the
// runtime reads is built on first use and points into this object, which must therefore stay put
// (the export macro keeps it in a function-local static).
class ModuleDescription {
public:
    ModuleDescription(std::string fullName, std::vector<ExportedType> types)
        : fullName_(std::move(fullName)), types_(std::move(types)) {}

    const abi::ModuleInfo* info() const {
        if (!built_) {
            operationInfos_.resize(types_.size());
            for (std::size_t t = 0; t < types_.size(); ++t) {
                for (const auto& op : types_[t].operations) {
                    operationInfos_[t].push_back(
                        {op.name.c_str(), op.isStatic ? 1 : 0, op.parameterCount, op.entry});
                }
                typeInfos_.push_back({types_[t].fullName.c_str(), operationInfos_[t].data(),
                                      operationInfos_[t].size()});
            }
            info_ = {abi::codeModuleAbiVersion, fullName_.c_str(), typeInfos_.data(),
                     typeInfos_.size()};
            built_ = true;
        }
        return &info_;
    }

private:
    std::string fullName_;
    std::vector<ExportedType> types_;
    mutable bool built_ = false;
    mutable std::vector<std::vector<abi::OperationInfo>> operationInfos_;
    mutable std::vector<abi::TypeInfo> typeInfos_;
    mutable abi::ModuleInfo info_{};
};

}  // namespace engine

// Defines the module's exported C function from a function that returns its ModuleDescription.
// A macro because the exported symbol must be defined once, in the module, with C linkage.
#define ENGINE_EXPORT_CODE_MODULE(describeFunction)                                      \
    extern "C" __attribute__((visibility("default"))) const ::engine::abi::ModuleInfo*   \
    engine_describe_code_module() {                                                      \
        static const ::engine::ModuleDescription moduleDescription = describeFunction(); \
        return moduleDescription.info();                                                 \
    }
