#pragma once

#include <cstddef>
#include <cstdint>

// The description a code module gives of itself through its one exported C function. Plain data
// only, so that the host can read it whatever compiler flags built the module.
namespace engine::abi {

// Raised whenever the layout below changes; the runtime refuses other versions.
inline constexpr std::uint32_t codeModuleAbiVersion = 1;

// The exported function that every code module defines.
inline constexpr const char* describeSymbol = "engine_describe_code_module";

// Calls an operation: `object` is the instance (null for a static one), `arguments` points to
// one value per parameter, each of the parameter's own type.
using Entry = void (*)(void* object, void* const* arguments);

struct OperationInfo {
    const char* name;
    int isStatic;
    int parameterCount;
    Entry entry;
};

struct TypeInfo {
    const char* fullName;
    const OperationInfo* operations;
    std::size_t operationCount;
};

struct ModuleInfo {
    std::uint32_t abiVersion;
    const char* fullName;
    const TypeInfo* types;
    std::size_t typeCount;
};

using DescribeFunction = const ModuleInfo* (*)();

}  // namespace engine::abi
