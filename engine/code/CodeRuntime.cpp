#include "engine/code/CodeRuntime.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string_view>

#include "engine/base/Errors.h"
#include "engine/code/MetadataImage.h"
#include "engine/io/FileDescriptor.h"

namespace engine {
namespace {

struct Registry {
    std::vector<std::unique_ptr<detail::ModuleRecord>> modules;
    // Modules mapped but refused (a name clash): kept mapped, since their constructors ran and
    // may have left pointers into them behind, and their memfd kept open so that the name
    // "/proc/self/fd/N" is never reused while the dynamic loader still knows it.
    std::vector<std::pair<void*, FileDescriptor>> refused;
    std::map<std::string, std::set<std::string>, std::less<>> aheadOfTime;
    std::map<std::string, std::set<std::string>, std::less<>> supplemented;
};

// Never destroyed: modules outlive every static destructor.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

#if defined(__x86_64__)
constexpr unsigned hostMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr unsigned hostMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr unsigned hostMachine = EM_386;
#elif defined(__arm__)
constexpr unsigned hostMachine = EM_ARM;
#else
constexpr unsigned hostMachine = EM_NONE;  // left to the dynamic loader
#endif

std::string errnoText() {
    return std::strerror(errno);
}

void checkElf(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < sizeof(ElfW(Ehdr))) {
        throw FormatError("not a code module: " + std::to_string(bytes.size()) +
                          " bytes are too few for a shared object");
    }
    ElfW(Ehdr) header;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
        throw FormatError("not a code module: the bytes are not a shared object");
    }
    constexpr unsigned char hostClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    constexpr unsigned char hostData =
        std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
    if (header.e_ident[EI_CLASS] != hostClass || header.e_ident[EI_DATA] != hostData ||
        (hostMachine != EM_NONE && header.e_machine != hostMachine)) {
        throw FormatError("not a code module: built for another platform");
    }
    if (header.e_type != ET_DYN) {
        throw FormatError("not a code module: not a shared object");
    }
}

bool sameContent(const FileDescriptor& fd, std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> chunk(1 << 16);
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        const std::size_t want = std::min(chunk.size(), bytes.size() - offset);
        const ssize_t got = pread(fd.get(), chunk.data(), want, static_cast<off_t>(offset));
        if (got <= 0) {
            return false;
        }
        if (std::memcmp(chunk.data(), bytes.data() + offset, static_cast<std::size_t>(got)) != 0) {
            return false;
        }
        offset += static_cast<std::size_t>(got);
    }
    return true;
}

const char* checkedName(const char* name, const char* what) {
    if (name == nullptr || *name == '\0') {
        throw FormatError(std::string("code module: its description has an unnamed ") + what);
    }
    return name;
}

std::unique_ptr<detail::ModuleRecord> readDescription(const abi::ModuleInfo* info) {
    if (info == nullptr) {
        throw FormatError("code module: it gave no description");
    }
    if (info->abiVersion != abi::codeModuleAbiVersion) {
        throw FormatError("code module: description version " + std::to_string(info->abiVersion) +
                          ", this runtime reads version " +
                          std::to_string(abi::codeModuleAbiVersion));
    }
    auto record = std::make_unique<detail::ModuleRecord>();
    record->fullName = checkedName(info->fullName, "module");
    if (info->typeCount > 0 && info->types == nullptr) {
        throw FormatError("code module " + record->fullName + ": its type list is missing");
    }
    std::set<std::string, std::less<>> seen;
    for (std::size_t t = 0; t < info->typeCount; ++t) {
        const abi::TypeInfo& type = info->types[t];
        detail::TypeRecord typeRecord;
        typeRecord.fullName = checkedName(type.fullName, "type");
        if (!seen.insert(typeRecord.fullName).second) {
            throw FormatError("code module " + record->fullName + ": the type " +
                              typeRecord.fullName + " is described twice");
        }
        if (type.operationCount > 0 && type.operations == nullptr) {
            throw FormatError("code module " + record->fullName + ": the operations of " +
                              typeRecord.fullName + " are missing");
        }
        for (std::size_t o = 0; o < type.operationCount; ++o) {
            const abi::OperationInfo& op = type.operations[o];
            if (op.parameterCount < 0) {
                throw FormatError("code module " + record->fullName +
                                  ": a negative parameter count in " + typeRecord.fullName);
            }
            typeRecord.operations.push_back(
                {checkedName(op.name, "operation"), op.isStatic != 0, op.parameterCount, op.entry});
        }
        record->types.push_back(std::move(typeRecord));
    }
    return record;
}

}  // namespace

CodeModule CodeRuntime::loadModule(std::span<const std::uint8_t> bytes) {
    checkElf(bytes);
    return loadModule(MemoryFile::copyOf(bytes));
}

CodeModule CodeRuntime::loadModule(const MemoryFile& file) {
    const std::span<const std::uint8_t> bytes = file.bytes();
    checkElf(bytes);
    Registry& reg = registry();
    // Only a module of the same size can hold the same bytes; its in-memory file is compared,
    // so no pass over the bytes is made for a module that is new.
    for (const auto& module : reg.modules) {
        if (module->size == bytes.size() && sameContent(module->fd, bytes)) {
            return CodeModule(module.get());
        }
    }

    // The module keeps a descriptor of its own: the file outlives whoever made it.
    FileDescriptor fd(fcntl(file.fd(), F_DUPFD_CLOEXEC, 0));
    if (!fd) {
        throw IoError("code module: cannot keep its in-memory file: " + errnoText());
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd.get());
    dlerror();
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        throw FormatError(std::string("not a code module: ") + (why != nullptr ? why : "refused"));
    }
    std::unique_ptr<detail::ModuleRecord> record;
    try {
        // The symbol must be the module's own, not one found in a library it depends on.
        void* symbol = dlsym(library, abi::describeSymbol);
        link_map* own = nullptr;
        link_map* holder = nullptr;
        Dl_info where{};
        if (symbol == nullptr || dlinfo(library, RTLD_DI_LINKMAP, &own) != 0 ||
            dladdr1(symbol, &where, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) == 0 ||
            holder != own) {
            throw FormatError(std::string("not a code module: it does not export ") +
                              abi::describeSymbol);
        }
        const auto describe = reinterpret_cast<abi::DescribeFunction>(symbol);
        const abi::ModuleInfo* info = nullptr;
        try {
            info = describe();
        } catch (const std::exception& e) {
            throw FormatError(std::string("code module: its description failed: ") + e.what());
        } catch (...) {
            throw FormatError("code module: its description failed: unknown error");
        }
        record = readDescription(info);
        for (const auto& module : reg.modules) {
            if (module->fullName == record->fullName) {
                throw ArgumentError("code module " + record->fullName +
                                    " is already loaded from other bytes");
            }
        }
    } catch (...) {
        reg.refused.emplace_back(library, std::move(fd));
        throw;
    }
    record->library = library;
    record->fd = std::move(fd);
    record->size = bytes.size();
    reg.modules.push_back(std::move(record));
    return CodeModule(reg.modules.back().get());
}

std::vector<CodeModule> CodeRuntime::loadedModules() {
    std::vector<CodeModule> out;
    for (const auto& module : registry().modules) {
        out.push_back(CodeModule(module.get()));
    }
    return out;
}

SupplementResult CodeRuntime::supplementMetadata(std::span<const std::uint8_t> bytes,
                                                 MetadataMode mode) {
    if (mode != MetadataMode::SuperSet && mode != MetadataMode::Consistent) {
        return SupplementResult::UnknownMode;
    }
    MetadataImage image;
    if (const auto read = MetadataImage::decode(bytes, image); !read.ok()) {
        return read;
    }
    Registry& reg = registry();
    if (reg.supplemented.contains(image.moduleName)) {
        return SupplementResult::AlreadySupplemented;
    }
    std::set<std::string> entries(image.entries.begin(), image.entries.end());
    const auto compiled = reg.aheadOfTime.find(image.moduleName);
    if (compiled == reg.aheadOfTime.end()) {
        if (mode == MetadataMode::Consistent) {
            return SupplementResult::UnknownModule;
        }
    } else if (mode == MetadataMode::Consistent
                   ? entries != compiled->second
                   : !std::includes(entries.begin(), entries.end(), compiled->second.begin(),
                                    compiled->second.end())) {
        return SupplementResult::Inconsistent;
    }
    reg.supplemented.emplace(image.moduleName, std::move(entries));
    return SupplementResult::Ok;
}

void CodeRuntime::registerAheadOfTimeModule(std::string fullName,
                                            std::vector<std::string> entries) {
    if (fullName.empty()) {
        throw ArgumentError("registerAheadOfTimeModule: the module needs a name");
    }
    registry().aheadOfTime[std::move(fullName)] =
        std::set<std::string>(entries.begin(), entries.end());
}

bool CodeRuntime::metadataSupplemented(const std::string& moduleName) {
    return registry().supplemented.contains(moduleName);
}

}  // namespace engine
